// Stands for a benchmark header: a shipped program must never include it.
#define BENCH_HOOK 3
