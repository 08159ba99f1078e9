HelperRuns = (HelperRuns or 0) + 1
