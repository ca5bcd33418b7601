"""The scripted front end's reference is written once for people: docs/headless.md quotes
`kolv2-headless --help` in its Usage section, and this test fails when the two differ.

Configuration (set by tests/e2e/CMakeLists.txt): KOLV2_E2E_HEADLESS (kolv2-headless),
KOLV2_E2E_HEADLESS_DOCS (docs/headless.md).
"""

import difflib
import re
import subprocess
from pathlib import Path

from harness import setting


def quoted_usage(page):
    """The first text block after the page's Usage heading."""
    match = re.search(r"^## Usage\n.*?^```text\n(.*?)^```$", page, re.MULTILINE | re.DOTALL)
    assert match, "the page has no ```text block under its Usage heading"
    return match.group(1)


def test_help_and_docs_page_agree():
    helped = subprocess.run([setting("KOLV2_E2E_HEADLESS"), "--help"], stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, timeout=30, check=False)
    assert helped.returncode == 0, f"--help exited {helped.returncode}: {helped.stderr}"
    page = Path(setting("KOLV2_E2E_HEADLESS_DOCS")).read_text(encoding="utf-8")
    quoted = quoted_usage(page)
    assert quoted == helped.stdout, "docs/headless.md and kolv2-headless --help differ:\n" + "".join(
        difflib.unified_diff(quoted.splitlines(True), helped.stdout.splitlines(True), "docs/headless.md", "--help"))
