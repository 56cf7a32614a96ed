// Stands for a developer tool: a shipped program must never compile this file.
int hook(void) { return 2; }
