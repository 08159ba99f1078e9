-- version 1
HotCalls = HotCalls or 0
function HotVersion()
    HotCalls = HotCalls + 1
    return 1
end
