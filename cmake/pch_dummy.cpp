// Carries the precompiled framework headers that the project targets reuse.
