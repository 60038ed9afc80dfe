#!/bin/sh
# Runs a program and passes when it exits with the expected code and its error output holds
# the expected text.   expect_exit.sh <code> <text> <program> [arguments...]
expected_code="$1"
expected_text="$2"
shift 2
errors=$("$@" 2>&1 >/dev/null)
code=$?
if [ "$code" -ne "$expected_code" ]; then
    echo "exit code $code, expected $expected_code; output: $errors"
    exit 1
fi
case "$errors" in
    *"$expected_text"*) exit 0 ;;
esac
echo "output lacks '$expected_text': $errors"
exit 1
