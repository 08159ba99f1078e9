ModRuns = (ModRuns or 0) + 1
return { from = "lua", runs = ModRuns }
