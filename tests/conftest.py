"""Shared fixtures of the pytest suite."""

import pytest

import _corvanth_core as cc


@pytest.fixture
def scene():
    return cc.Scene(100.0, 80.0)
