#!/bin/sh
# Times the benchmark scripts as whole processes: our runner (build/bench/js/
# tavnor_js_run, budgets raised there only) beside the interpreters Debian packages,
# all in one hyperfine run per script so that the machine's drift hits every peer
# alike. The peers are installed here, for the benchmark only.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
for tool in duk mujs njs hyperfine; do
  command -v $tool >/dev/null 2>&1 || sudo apt-get install -y duktape mujs njs hyperfine
done
cd "$here/scripts"
for script in loop_top loop_function fib string_building dom; do
  peer=$script.js
  # The peers have no document: they read and write a plain object instead.
  [ "$script" = dom ] && peer=dom_peers.js
  hyperfine -N -w 2 -r "${RUNS:-10}" --export-markdown "/tmp/tavnor-js-$script.md" \
    -n tavnor "$build/bench/js/tavnor_js_run $script.js" \
    -n duktape "duk $peer" -n mujs "mujs $peer" -n njs "njs $peer"
done
