#!/usr/bin/env bash
# Builds the web version (scripts/web-build.sh, which installs what it needs first) and checks it
# in Debian's chromium, headless, driven by puppeteer-core (tests/browser). Safe to run again.
# A failed check leaves the screenshot it judged in build/web/test-shots/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/web-build.sh
node --test tests/browser/web.test.mjs
