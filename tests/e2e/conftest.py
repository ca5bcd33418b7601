"""pytest set-up of the end-to-end tests: makes each test's outcome known to its fixtures, so
that a failed test leaves a screenshot and the launcher's output behind."""

import os
import sys

import pytest

sys.path.insert(0, os.path.dirname(__file__))


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    if report.when == "call":
        item.failed_call = report.failed
