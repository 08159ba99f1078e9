-- No script requires this file: a breakpoint here stays unverified.
return { never = true }
