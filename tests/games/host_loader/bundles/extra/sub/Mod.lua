return { from = "extra" }
