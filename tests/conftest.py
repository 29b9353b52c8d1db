"""Shared fixtures of the pytest suite."""

import atexit
import os
import shutil
import tempfile

import pytest

import _corvanth_core as cc

# Tests never depend on the host's fonts: the module reads a fontconfig
# configuration listing one empty directory (read lazily, on first use), so
# its font database holds only the built-in faces. Tests of other
# configurations run in subprocesses.
_font_home = tempfile.mkdtemp(prefix="corvanth-test-fonts-")
atexit.register(shutil.rmtree, _font_home, ignore_errors=True)
os.makedirs(os.path.join(_font_home, "fonts"))
with open(os.path.join(_font_home, "fonts.conf"), "w") as _conf:
    _conf.write(f'<?xml version="1.0"?>\n<fontconfig><dir>{_font_home}/fonts</dir></fontconfig>\n')
os.environ["FONTCONFIG_FILE"] = os.path.join(_font_home, "fonts.conf")


@pytest.fixture
def scene():
    return cc.Scene(100.0, 80.0)
