// Placeholder translation unit for library folders that hold only headers so far.
