return "only in extra"
