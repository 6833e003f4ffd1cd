#!/usr/bin/env bash
# Runs one end-to-end case of tsk as a shell user would, and compares what it
# printed and its exit status with the expected transcript.
#
#   run_case.sh CASE EXPECTED WORK DATA PROGRAM [EMULATOR...]
#
# CASE is a shell script whose commands call `tsk`; it runs in WORK, a fresh
# copy of the fixture folder DATA, with no standard input. The transcript is
# "--- stdout\n", the standard output, "--- stderr\n", the standard error and
# "--- status N\n" with the exit status of the case's last command. With
# TSK_CLI_UPDATE=1 the expected transcript is written instead of compared.
# TSK_CLI_CRLF=1 (Windows builds) drops carriage returns before comparing.
set -u
case_file=$1 expected=$2 work=$3 data=$4
shift 4
program=("$@")

rm -rf "$work"
mkdir -p "$work"
cp -R "$data"/. "$work"/
cd "$work" || exit 1

tsk() { "${program[@]}" "$@"; }
(. "$case_file") >../"${work##*/}".stdout 2>../"${work##*/}".stderr </dev/null
status=$?

actual=../"${work##*/}".transcript
{
  printf -- '--- stdout\n'
  cat ../"${work##*/}".stdout
  printf -- '--- stderr\n'
  cat ../"${work##*/}".stderr
  printf -- '--- status %d\n' "$status"
} >"$actual"
if [ "${TSK_CLI_CRLF:-}" = 1 ]; then
  tr -d '\r' <"$actual" >"$actual.lf" && mv "$actual.lf" "$actual"
fi

if [ "${TSK_CLI_UPDATE:-}" = 1 ]; then
  cp "$actual" "$expected"
  exit 0
fi
diff -u "$expected" "$actual" || exit 1
