// Stands in for a part that has no sources of its own yet.
