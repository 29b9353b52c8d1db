"""PDF export against matplotlib's PDF backend, in one run.

The typical figure of bench_svg (a 1,000,000-point line, 100,000 markers, a
512 x 512 colormapped heatmap, tick labels and a title), written as a PDF
document by Scene.to_pdf (200 dpi for the embedded image) and by matplotlib's
pdf backend drawing the same content on a page of the same size (its
defaults: Type 3 fonts, path simplification on, markers as one placed form).

Prints the times (scene building included on both sides), the ratio (peer
time / our time: above 1 means faster than the peer), both document sizes
and their ratio (peer size / our size: at least 1 means no larger).
"""

import io

import _corvanth_core as cc
import results
from bench_svg import DPI, IMAGE, PAGE_H, PAGE_W, build_scene, figure_data, matplotlib_figure
from timing import best_of


def ours(*data):
    return build_scene(*data).to_pdf(dpi=DPI)


def matplotlib_peer(*data):
    from matplotlib.backends.backend_pdf import FigureCanvasPdf

    buffer = io.BytesIO()
    matplotlib_figure(FigureCanvasPdf, *data).savefig(buffer, format="pdf", dpi=DPI)
    return buffer.getvalue()


def main():
    data = figure_data()
    ours_time, document = best_of(lambda: ours(*data))
    peer_time, peer_document = best_of(lambda: matplotlib_peer(*data), repeat=2)
    results.record("PDF export", "1e6-point line, 1e5 markers, heatmap, text", ours_time,
                   {"matplotlib pdf": peer_time})
    print("figure: 1,000,000-point line, 100,000 markers, 512 x 512 heatmap, tick labels, title")
    print(f"  ours {ours_time * 1000:8.1f} ms ({len(document) / 1e6:.2f} MB)   "
          f"matplotlib pdf {peer_time * 1000:8.1f} ms ({len(peer_document) / 1e6:.2f} MB)   "
          f"time ratio {peer_time / ours_time:5.1f}x   "
          f"size ratio {len(peer_document) / len(document):5.2f}x")
    scene = build_scene(*data)
    export_time, _ = best_of(lambda: scene.to_pdf(dpi=DPI))
    print(f"  ours, to_pdf alone: {export_time * 1000:.1f} ms of the {ours_time * 1000:.1f} ms")
    heatmap = cc.Scene(PAGE_W, PAGE_H)
    lut = cc.colormap_rgba_lut(cc.colormap_table("viridis"), 1.0)
    field = data[4]
    heatmap.add_colormapped_image(field.ravel(), 512, 512, field.min(), field.max(), lut, True,
                                  *IMAGE)
    heatmap_time, heatmap_document = best_of(lambda: heatmap.to_pdf(dpi=DPI))
    print(f"  of which the heatmap alone: {heatmap_time * 1000:.1f} ms "
          f"({len(heatmap_document) / 1e6:.2f} MB)")


if __name__ == "__main__":
    main()
