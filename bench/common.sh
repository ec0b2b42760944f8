# Shared by the benchmark scripts that hand over to a driver program.
#
#   run_driver NAME PACKAGE "DEFAULTS" [build-dir [argument...]]
#
# Replaces the shell with build-dir/bench_NAME (build-dir defaults to
# build/default under the project folder), passing each argument given or,
# where it is absent or empty, the matching one of the blank-separated
# DEFAULTS. PACKAGE names what the driver needs when it was not built.
run_driver() {
  local name=$1 package=$2 defaults given args=() i
  read -r -a defaults <<<"$3"
  shift 3
  local here build driver
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  build=${1:-$here/build/default}
  driver=$build/bench_$name
  [[ -x $driver ]] || { echo "no $driver (build target bench_$name; needs $package)" >&2; exit 1; }
  given=("${@:2}")
  for i in "${!defaults[@]}"; do args+=("${given[i]:-${defaults[i]}}"); done
  exec "$driver" "${args[@]}"
}
