-- Arrives in a bundle without a signature: the loader must refuse it, so this never runs.
return { news = "this text must never show" }
