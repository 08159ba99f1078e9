-- A profiled run of a game whose frames spend nearly all their script time in one function (Work.Burn).
require "Work"
UpdateBeat:Add(function() Work.Tick() end)
