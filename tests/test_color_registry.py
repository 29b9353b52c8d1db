"""The built-in colormap registry and the categorical palettes."""

import pytest

import _corvanth_core as cc

CATEGORY_SIZES = {
    "perceptually_uniform": 5, "sequential": 69, "diverging": 27, "cyclic": 6,
    "miscellaneous": 20,
}
ALIAS_GROUPS = [("Grays", "Greys", "grays"), ("gray", "grey"), ("gist_gray", "gist_grey"),
                ("gist_yarg", "gist_yerg")]
PALETTES = {
    "Accent": 8, "Dark2": 8, "Paired": 12, "Pastel1": 9, "Pastel2": 8, "Set1": 9, "Set2": 8,
    "Set3": 12, "cet_glasbey": 256, "cet_glasbey_cool": 256, "cet_glasbey_dark": 256,
    "cet_glasbey_hv": 256, "cet_glasbey_light": 256, "cet_glasbey_warm": 256, "okabe_ito": 8,
    "sns_bright": 10, "sns_colorblind": 10, "sns_dark": 10, "sns_deep": 10, "sns_muted": 10,
    "sns_pastel": 10, "tab10": 10, "tab20": 20, "tab20b": 20, "tab20c": 20,
}


def hex_rgb(text):
    return [tuple(int(h[i:i + 2], 16) for i in (0, 2, 4)) for h in text.split()]


def test_names_are_127_in_byte_order():
    names = cc.list_colormaps()
    assert len(names) == 127 == len(set(names))
    assert names == sorted(names, key=str.encode)
    assert names[:3] == ["Blues", "BrBG", "BuGn"]
    assert names[-3:] == ["vanimo", "viridis", "winter"]
    assert cc.list_colormaps(None) == names
    assert cc.list_colormaps(category=None) == names


def test_categories_partition_the_names():
    everything = cc.list_colormaps()
    seen = []
    for category, size in CATEGORY_SIZES.items():
        names = cc.list_colormaps(category)
        assert len(names) == size, category
        assert names == [n for n in everything if n in names]  # registry order
        seen += names
    assert sorted(seen) == sorted(everything)
    assert cc.list_colormaps("cyclic") == [
        "cet_colorwheel", "cet_isolum", "cmo_phase", "hsv", "twilight", "twilight_shifted"]
    assert cc.list_colormaps("perceptually_uniform") == [
        "cividis", "inferno", "magma", "plasma", "viridis"]


@pytest.mark.parametrize("category", ["Cyclic", "SEQUENTIAL", "", "rainbow", "cyclic "])
def test_unknown_category_is_empty(category):
    assert cc.list_colormaps(category) == []


def test_every_name_has_a_table_and_122_are_distinct():
    tables = {}
    for name in cc.list_colormaps():
        table = cc.colormap_table(name)
        assert len(table) == 256
        assert all(type(c) is tuple and len(c) == 3 and all(type(v) is int and 0 <= v <= 255
                                                           for v in c) for c in table)
        tables[name] = tuple(table)
    for group in ALIAS_GROUPS:
        assert len({tables[name] for name in group}) == 1, group
    # Aliases aside, every name is its own table; binary happens to equal
    # gist_yarg in value, so identity is counted by name groups, not values.
    distinct_names = 127 - sum(len(group) - 1 for group in ALIAS_GROUPS)
    assert distinct_names == 122
    assert tables["gray"] != tables["Greys"]


@pytest.mark.parametrize("name, index, colour", [
    ("viridis", 0, (68, 1, 84)), ("viridis", 1, (68, 2, 86)), ("viridis", 128, (33, 145, 140)),
    ("viridis", 255, (253, 231, 37)), ("Greys", 0, (255, 255, 255)), ("Greys", 255, (0, 0, 0)),
    ("grays", 0, (255, 255, 255)), ("jet", 0, (0, 0, 128)), ("jet", 255, (128, 0, 0)),
    ("twilight", 0, (226, 217, 226)), ("twilight", 255, (226, 217, 226)),
])
def test_reference_rows(name, index, colour):
    assert cc.colormap_table(name)[index] == colour


def test_gray_is_the_identity_ramp():
    assert cc.colormap_table("gray") == [(i, i, i) for i in range(256)]
    assert cc.colormap_table("grey") == cc.colormap_table("gray")
    greys = cc.colormap_table("Greys")
    assert all(greys[i][0] >= greys[i + 1][0] for i in range(255))  # white to black


def test_reversed_suffix_reverses_once():
    viridis = cc.colormap_table("viridis")
    reversed_ = cc.colormap_table("viridis_r")
    assert reversed_ == viridis[::-1]
    assert reversed_[0] == (253, 231, 37) and reversed_[255] == (68, 1, 84)
    assert cc.colormap_table("gist_yerg_r") == cc.colormap_table("gist_yarg")[::-1]


@pytest.mark.parametrize("name", ["Viridis", "VIRIDIS", "viridis_r_r", "_r", "", "r", "viridis_R",
                                  "viridis ", "vir\0idis", "tab10", "tab10_r"])
def test_unknown_names_give_none(name):
    assert cc.colormap_table(name) is None


def test_tables_are_fresh_lists():
    first = cc.colormap_table("magma")
    first[0] = None
    assert cc.colormap_table("magma")[0] != None  # noqa: E711


def test_names_match_matplotlib_where_it_publishes_them():
    matplotlib = pytest.importorskip("matplotlib")
    np = pytest.importorskip("numpy")
    for name in cc.list_colormaps():
        if name.startswith(("cet_", "cmo_")) or name not in matplotlib.colormaps:
            continue
        floats = matplotlib.colormaps[name](np.linspace(0, 1, 256))[:, :3] * 255
        expected = np.floor(floats + 0.5).astype(int)
        assert np.abs(np.array(cc.colormap_table(name)) - expected).max() == 0, name


def test_palette_names_and_sizes():
    assert cc.list_palettes() == list(PALETTES)
    for name, size in PALETTES.items():
        colours = cc.categorical_palette(name)
        assert len(colours) == size, name
        assert all(type(c) is tuple and len(c) == 3 for c in colours)


@pytest.mark.parametrize("name, colours", [
    ("tab10", "1f77b4 ff7f0e 2ca02c d62728 9467bd 8c564b e377c2 7f7f7f bcbd22 17becf"),
    ("okabe_ito", "000000 e69f00 56b4e9 009e73 f0e442 0072b2 d55e00 cc79a7"),
    ("Set3", "8dd3c7 ffffb3 bebada fb8072 80b1d3 fdb462 b3de69 fccde5 d9d9d9 bc80bd ccebc5 ffed6f"),
    ("sns_dark", "001c7f b1400d 12711c 8c0800 591e71 592f0d a23582 3c3c3c b8850a 006374"),
    ("tab20c", "3182bd 6baed6 9ecae1 c6dbef e6550d fd8d3c fdae6b fdd0a2 31a354 74c476 "
               "a1d99b c7e9c0 756bb1 9e9ac8 bcbddc dadaeb 636363 969696 bdbdbd d9d9d9"),
])
def test_palette_colours(name, colours):
    assert cc.categorical_palette(name) == hex_rgb(colours)


@pytest.mark.parametrize("name, first", [
    ("cet_glasbey", "d60000 8c3bff 018700"), ("cet_glasbey_cool", "0c69ff 08954d 00cae4"),
    ("cet_glasbey_dark", "d60000 8c3bff 018700"), ("cet_glasbey_hv", "2fa1da fb4f2f e4ae38"),
    ("cet_glasbey_light", "d60000 018700 b500ff"), ("cet_glasbey_warm", "d60000 ff62f7 ac9c00"),
])
def test_glasbey_palettes_begin_as_published(name, first):
    colours = cc.categorical_palette(name)
    assert colours[:3] == hex_rgb(first)
    assert len(set(colours)) == 256


@pytest.mark.parametrize("name", ["tab10_r", "Tab10", "", "viridis", "glasbey"])
def test_unknown_palette_gives_none(name):
    assert cc.categorical_palette(name) is None


@pytest.mark.parametrize("call, argument", [
    (lambda: cc.colormap_table(1), "name"),
    (lambda: cc.colormap_table(None), "name"),
    (lambda: cc.colormap_table(b"viridis"), "name"),
    (lambda: cc.list_colormaps(3), "category"),
    (lambda: cc.categorical_palette(["tab10"]), "name"),
])
def test_non_string_names_are_type_errors(call, argument):
    with pytest.raises(TypeError, match=f"^argument '{argument}': "):
        call()


def test_call_shape_errors():
    with pytest.raises(TypeError):
        cc.colormap_table()
    with pytest.raises(TypeError):
        cc.list_palettes("x")
    with pytest.raises(TypeError):
        cc.list_colormaps(cat="cyclic")
