-- The debugged component. The "@name" marks name lines the debugger test sets breakpoints on.
local Hero = {}
Hero.__index = Hero

function Hero.New(component)
    return setmetatable({ component = component, count = 0, stats = { hits = 0, name = "hero" } }, Hero)
end

local function fail(count)
    error("boom at " .. count) -- @raise
end

function Hero:LateUpdate()
    local count = self.count + 1 -- @enter
    self.count = count -- @over
    self.stats.hits = count * 10
    if count == 1 then
        local body = function()
            local inside = count + 100 -- @inside
            Yield(nil) -- @yield
            self.resumed = inside -- @resumed
        end
        StartCoroutine(body) -- @start
    end
    local logged = count -- @log
    local checked = logged -- @condition
    if checked == 5 then fail(checked) end
    if checked == 6 then
        StartCoroutine(function()
            local why = "late"
            error("coroutine " .. why) -- @coerror
        end)
    end
    -- Driven by the debugger test, the run goes on until the test calls Finish() (after pausing it).
    if count >= 7 and (Finished or not os.getenv("HEARTH_DEBUG_TARGET_HOLD")) and not self.done then
        self.done = true
        Util.Log("debug target done " .. tostring(self.resumed))
        Engine.Application.Quit(0)
    end
end

function Finish() Finished = true end

return Hero
