"""solve_layout: page frame, grid tracks, spans, bands inside a cell, and
the Layout / AxesLayout / Rect result classes."""

import math

import pytest

import _corvanth_core as cc

ZERO_CELL = (0.0,) * 9
RECT_FIELDS = ("cell", "plot", "title", "xlabel", "ylabel", "x_tick", "y_tick", "cbar")


def box(rect):
    return (rect.x, rect.y, rect.w, rect.h)


def cells_of(layout):
    return [box(a.cell) for a in layout.axes]


def test_single_cell_page():
    layout = cc.solve_layout(200, 100, 1, 1, [ZERO_CELL])
    assert len(layout.axes) == 1
    assert box(layout.axes[0].cell) == (5, 5, 190, 90)
    assert box(layout.axes[0].plot) == (5, 5, 190, 90)
    assert box(layout.suptitle) == (5, 5, 190, 0)
    assert box(layout.legend) == (195, 5, 0, 90)


def test_suptitle_and_legend_strips_shrink_the_grid():
    layout = cc.solve_layout(200, 100, 1, 1, [ZERO_CELL], suptitle_h=20, legend_w=30)
    assert box(layout.suptitle) == (5, 5, 190, 20)
    assert box(layout.legend) == (165, 25, 30, 70)
    assert box(layout.axes[0].cell) == (5, 25, 160, 70)


def test_column_gap_is_fixed_and_the_rest_shared():
    layout = cc.solve_layout(200, 100, 1, 2, [ZERO_CELL] * 2, wspace=10)
    assert cells_of(layout) == [(5, 5, 90, 90), (105, 5, 90, 90)]


def test_row_major_order_with_gaps():
    layout = cc.solve_layout(200, 100, 2, 2, [ZERO_CELL] * 4, hspace=10, wspace=10)
    assert cells_of(layout) == [(5, 5, 90, 40), (105, 5, 90, 40), (5, 55, 90, 40), (105, 55, 90, 40)]


@pytest.mark.parametrize(
    "ratios, widths",
    [
        ([1, 3], (47.5, 142.5)),
        ([2.0, 2.0], (95, 95)),
        ([1, 0], (95, 95)),
        ([1], (95, 95)),
        ([1, 2, 3], (95, 95)),
        ([1, -1], (95, 95)),
        ([1, math.nan], (95, 95)),
        ([1, math.inf], (95, 95)),
        (None, (95, 95)),
    ],
)
def test_width_ratios(ratios, widths):
    layout = cc.solve_layout(200, 100, 1, 2, [ZERO_CELL] * 2, width_ratios=ratios)
    assert tuple(a.cell.w for a in layout.axes) == pytest.approx(widths, abs=1e-12)
    assert layout.axes[1].cell.x == pytest.approx(5 + widths[0], abs=1e-12)


def test_height_ratios():
    layout = cc.solve_layout(200, 100, 2, 1, [ZERO_CELL] * 2, height_ratios=[3, 1], hspace=10)
    assert cells_of(layout) == [(5, 5, 190, 60), (5, 75, 190, 20)]


def test_zero_rows_and_columns_give_one_axes_over_the_grid():
    layout = cc.solve_layout(200, 100, 0, 0, [ZERO_CELL])
    assert cells_of(layout) == [(5, 5, 190, 90)]


@pytest.mark.parametrize(
    "span, cell",
    [
        ((5, 5, 1, 1), (100, 50, 95, 45)),  # clamped into the bottom-right cell
        ((0, 0, 9, 9), (5, 5, 190, 90)),  # cut off at the last row and column
        ((0, 1, 2, 1), (100, 5, 95, 90)),
        ((1, 0, 0, 0), (5, 50, 95, 45)),  # a span of 0 covers one track
        ((2**32 - 1, 2**32 - 1, 2**32 - 1, 2**32 - 1), (100, 50, 95, 45)),
    ],
)
def test_spans_on_a_two_by_two_grid(span, cell):
    layout = cc.solve_layout(200, 100, 2, 2, [ZERO_CELL], spans=[span])
    assert cells_of(layout) == [cell]


def test_spanned_cell_owns_the_gaps_between_its_tracks():
    layout = cc.solve_layout(200, 100, 2, 2, [], hspace=10, wspace=10, spans=[(0, 0, 2, 2), (1, 1, 1, 1)])
    assert cells_of(layout) == [(5, 5, 190, 90), (105, 55, 90, 40)]


def test_empty_spans_give_no_axes_but_the_strips():
    layout = cc.solve_layout(200, 100, 2, 2, [ZERO_CELL], spans=[], suptitle_h=10, legend_w=20)
    assert layout.axes == []
    assert box(layout.suptitle) == (5, 5, 190, 10)
    assert box(layout.legend) == (175, 15, 20, 80)


def test_axes_without_a_cell_spec_have_plot_equal_to_cell():
    bands = (10, 8, 6, 7, 12, 15, 0, 20, 3)
    layout = cc.solve_layout(200, 100, 1, 3, [bands], wspace=5)
    assert box(layout.axes[0].plot) != box(layout.axes[0].cell)
    for axes in layout.axes[1:]:
        assert box(axes.plot) == box(axes.cell)


# A 190 x 90 cell at (5, 5) with
# title 10, xlabel 8, ylabel 6, x ticks 7, y ticks 12, cbar_w 15, left reserve 20, right reserve 3:
# plot.x = 5 + 6 + max(12, 20) = 31, plot.y = 15, plot.w = 195 - 15 - 3 - 31 = 146,
# plot.h = 90 - 10 - 8 - 7 = 65.
VERTICAL_BAR = {
    "cell": (5, 5, 190, 90),
    "plot": (31, 15, 146, 65),
    "title": (5, 5, 190, 10),
    "x_tick": (31, 80, 146, 7),
    "xlabel": (31, 87, 146, 8),
    "ylabel": (5, 5, 6, 90),
    "y_tick": (11, 15, 12, 65),
    "cbar": (180, 5, 15, 90),
}
# The same with cbar_h 4: the plot loses 4 in height (and still the 15 of cbar_w
# in width), and the bar sits under the x label, as wide as the plot.
HORIZONTAL_BAR = {
    "cell": (5, 5, 190, 90),
    "plot": (31, 15, 146, 61),
    "title": (5, 5, 190, 10),
    "x_tick": (31, 76, 146, 7),
    "xlabel": (31, 83, 146, 8),
    "ylabel": (5, 5, 6, 90),
    "y_tick": (11, 15, 12, 61),
    "cbar": (31, 91, 146, 4),
}


@pytest.mark.parametrize(
    "bands, expected",
    [((10, 8, 6, 7, 12, 15, 0, 20, 3), VERTICAL_BAR), ((10, 8, 6, 7, 12, 15, 4, 20, 3), HORIZONTAL_BAR)],
)
def test_bands_inside_a_cell(bands, expected):
    axes = cc.solve_layout(200, 100, 1, 1, [bands]).axes[0]
    assert {name: box(getattr(axes, name)) for name in RECT_FIELDS} == expected


@pytest.mark.parametrize("reserve, plot_x", [(0, 5 + 6 + 12), (12, 5 + 6 + 12), (30, 5 + 6 + 30)])
def test_left_reserve_counts_the_y_tick_band(reserve, plot_x):
    axes = cc.solve_layout(200, 100, 1, 1, [(0, 0, 6, 0, 12, 0, 0, reserve, 0)]).axes[0]
    assert axes.plot.x == plot_x
    assert axes.plot.x1 == 195


def test_bands_larger_than_the_cell_give_an_empty_plot():
    axes = cc.solve_layout(200, 100, 1, 1, [(60, 60, 150, 0, 100, 0, 0, 0, 0)]).axes[0]
    assert axes.plot.w == 0 and axes.plot.h == 0


def test_negative_band_sizes_are_used_as_given():
    axes = cc.solve_layout(200, 100, 1, 1, [(-10, 0, 0, 0, 0, 0, 0, 0, 0)]).axes[0]
    assert box(axes.title) == (5, 5, 190, -10)
    assert box(axes.plot) == (5, -5, 190, 100)


@pytest.mark.parametrize(
    "args",
    [
        dict(width=0, height=0),
        dict(width=-50, height=-50),
        dict(width=math.nan, height=math.inf),
        dict(width=200, height=100, outer_margin=500),
        dict(width=200, height=100, hspace=1e6, wspace=-1e6),
    ],
)
def test_degenerate_pages_give_zero_sized_rectangles(args):
    args = dict(args)
    layout = cc.solve_layout(args.pop("width"), args.pop("height"), 2, 2, [ZERO_CELL] * 4, **args)
    for axes in layout.axes:
        assert axes.cell.w >= 0 and axes.cell.h >= 0
        assert axes.plot.w >= 0 and axes.plot.h >= 0


# --- result classes ----------------------------------------------------------


def test_rect_attributes_and_repr():
    rect = cc.solve_layout(200, 100, 1, 1, [ZERO_CELL], outer_margin=2.125).axes[0].cell
    assert type(rect) is cc.Rect
    assert (rect.x, rect.y, rect.w, rect.h) == (2.125, 2.125, 195.75, 95.75)
    assert (rect.x1, rect.y1) == (197.875, 97.875)
    # Two digits after the point, rounded correctly from the binary value.
    assert repr(rect) == "Rect(x=2.12, y=2.12, w=195.75, h=95.75)"
    assert repr(cc.solve_layout(200, 100, 1, 1, []).axes[0].plot) == "Rect(x=5.00, y=5.00, w=190.00, h=90.00)"


def test_attributes_are_read_only_copies():
    layout = cc.solve_layout(200, 100, 1, 2, [ZERO_CELL] * 2)
    assert type(layout) is cc.Layout and type(layout.axes[0]) is cc.AxesLayout
    axes_list = layout.axes
    axes_list.clear()
    assert len(layout.axes) == 2
    assert layout.axes is not layout.axes
    assert layout.axes[0].cell is not layout.axes[0].cell
    assert layout.suptitle is not layout.suptitle
    with pytest.raises(AttributeError):
        layout.axes[0].cell.x = 1.0
    with pytest.raises(AttributeError):
        layout.axes[0].plot = layout.suptitle
    with pytest.raises(AttributeError):
        layout.legend = layout.suptitle


@pytest.mark.parametrize("cls", [cc.Rect, cc.AxesLayout, cc.Layout])
def test_result_classes_are_not_constructible(cls):
    with pytest.raises(TypeError):
        cls()


def test_results_outlive_their_parents():
    layout = cc.solve_layout(200, 100, 1, 1, [ZERO_CELL])
    axes = layout.axes[0]
    rect = axes.cell
    del layout, axes
    assert box(rect) == (5, 5, 190, 90)


# --- argument errors ----------------------------------------------------------


@pytest.mark.parametrize(
    "kwargs, error, text",
    [
        (dict(cells="abc"), TypeError, "argument 'cells': "),
        (dict(cells=[(0,) * 8]), TypeError, "expected tuple of length 9, but got tuple of length 8"),
        (dict(cells=[[0] * 9]), TypeError, "argument 'cells': "),
        (dict(cells=[(0,) * 8 + ("x",)]), TypeError, "argument 'cells': "),
        (dict(spans=[(0, 0, 1)]), TypeError, "expected tuple of length 4, but got tuple of length 3"),
        (dict(spans="ab"), TypeError, "argument 'spans': "),
        (dict(spans=[(0, 0, 1.0, 1)]), TypeError, "argument 'spans': "),
        (dict(spans=[(0, -1, 1, 1)]), OverflowError, ""),
        (dict(spans=[(0, 2**32, 1, 1)]), OverflowError, "out of range integral type conversion attempted"),
        (dict(width_ratios=3), TypeError, "argument 'width_ratios': "),
        (dict(height_ratios=["a"]), TypeError, "argument 'height_ratios': "),
        (dict(nrows=-1), OverflowError, ""),
        (dict(ncols=1.0), TypeError, "argument 'ncols': "),
        (dict(width="wide"), TypeError, "argument 'width': "),
    ],
)
def test_arguments_that_do_not_convert(kwargs, error, text):
    args = dict(width=200, height=100, nrows=1, ncols=1, cells=[ZERO_CELL])
    args.update(kwargs)
    with pytest.raises(error) as info:
        cc.solve_layout(**args)
    assert text in str(info.value)


def test_a_grid_too_large_to_allocate_is_refused():
    with pytest.raises(MemoryError) as info:
        cc.solve_layout(200, 100, 100000, 100000, [])
    # 1e10 axes of eight 32-byte rectangles, plus two doubles per track.
    assert str(info.value) == (
        "solve_layout would allocate a 100000 x 100000 grid of 10000000000 axes "
        "(2560.0 GB, limit 4 GB); reduce the grid size"
    )
    with pytest.raises(MemoryError):
        cc.solve_layout(200, 100, 2**32 - 1, 1, [], spans=[])


def test_many_rows_with_few_spans_are_fine():
    layout = cc.solve_layout(200, 100, 1000000, 1, [], spans=[(999999, 0, 1, 1)])
    assert len(layout.axes) == 1
    assert layout.axes[0].cell.y1 == pytest.approx(95)
