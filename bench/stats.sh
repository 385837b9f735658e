# Shared by the bench scripts: "KEY median M min A max B (n=N)" from the numbers given.
bench_stats() {
  local key="$1"; shift
  printf '%s\n' "$@" | sort -g | awk -v key="$key" '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%-48s median %8.2f   min %8.2f   max %8.2f   (n=%d)\n", key, m, v[1], v[NR], NR }'
}
