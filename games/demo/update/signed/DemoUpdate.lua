-- Arrives in a signed content update: the lobby's news line changes once this runs.
return { news = "News from the update: the season has begun" }
