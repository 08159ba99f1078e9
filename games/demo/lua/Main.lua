-- The demo game's first script.
print("demo: Main.lua ran")
