-- The panel's script component: a greeting text and a button that asks the server for a greeting.
local HelloPanel = {}
HelloPanel.__index = HelloPanel

local server = os.getenv("HELLO_SERVER") or "http://127.0.0.1:8765"

function HelloPanel.New(component)
    return setmetatable({ component = component }, HelloPanel)
end

-- Called once, before the first frame: find the widgets and listen to the button.
function HelloPanel:_Start()
    self.greeting = self.component:SubGet("Greeting", "Text")
    local button = self.component:SubGet("Ask", "Button")
    button.clickEvent:AddListener(function() self:Ask() end)
end

function HelloPanel:Ask()
    self.greeting.text = "Asking the server..."
    local request = Engine.WebRequest.Post(server .. "/hello", "name=player")
    -- The answer comes in a later frame, on the main thread.
    request:SendWebRequest(function(r)
        if r.responseCode == 200 then
            self.greeting.text = r.text
            Util.Log("hello: the server says " .. r.text)
        else
            self.greeting.text = "No answer"
            Util.LogError("hello: no answer: " .. tostring(r.error))
        end
        -- A test run ends here: 0 when the server answered.
        if os.getenv("HELLO_CHECK") then Engine.Application.Quit(r.responseCode == 200 and 0 or 1) end
    end)
end

return HelloPanel
