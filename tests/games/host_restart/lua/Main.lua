-- doRestart on the desktop host ends the run and starts the same command line again; after
-- desktop_max_restarts restarts in a row it ends the run instead, so a game that restarts at every start
-- cannot loop for ever. Each start is counted in a file of the data folder.
local path = Engine.Application.persistentDataPath .. "/starts.txt"
local f = io.open(path, "rb")
local starts = f and tonumber(f:read("*a")) or 0
if f then f:close() end
starts = starts + 1
f = assert(io.open(path, "wb"))
f:write(tostring(starts))
f:close()
Util.Log("start number " .. starts)
CallAndroid.doRestart()
