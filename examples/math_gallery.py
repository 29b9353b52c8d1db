"""A page of math labels in both math font sets: scripts, fractions,
radicals, big operators, delimiters, matrices, cases, accents, colour,
Greek and styled alphabets, the extension vocabulary (font switches,
boldsymbol, underline, overset, substack, genfrac, middle, color, spaces
and more symbol names), and glyphs that stretch past the fonts' largest
ready-made sizes: tall delimiters and radicals, braces and arrows. Writes
math_gallery.png, .svg and .pdf."""

import sys

import _corvanth_core as cc
from _export import write_all

LABELS = [
    r"Energy $E = mc^2$ (J)",
    r"$x_i^2 + y_{i,j}^{n+1} - z^{a}^{b}$",
    r"$\sum_{i=1}^{n} x_i^2$ and $\frac{a}{b}$",
    r"$\displaystyle\sum_{k=0}^{\infty} \frac{x^k}{k!} = e^x$",
    r"$\int_0^1 f(x)\,dx \quad \oint_C \vec{F}\cdot d\vec{r}$",
    r"$\sqrt{2}\ \sqrt[3]{x+1}\ \sqrt{\frac{a}{b}}$",
    r"$\left( \frac{\partial f}{\partial x} \right)^2 + \left[ \frac{1}{1+\frac{1}{x}} \right]$",
    r"$\binom{n}{k} = \frac{n!}{k!\,(n-k)!}$",
    r"$\begin{pmatrix} a & b \\ c & d \end{pmatrix} \begin{bmatrix} 1 & 0 \\ 0 & 1 \end{bmatrix} \begin{vmatrix} x & y \\ z & w \end{vmatrix}$",
    r"$|x| = \begin{cases} x & x \geq 0 \\ -x & x < 0 \end{cases}$",
    r"$\hat{a}\ \bar{b}\ \tilde{c}\ \vec{v}\ \dot{x}\ \ddot{y}\ \widehat{abc}\ \overline{xyz}$",
    r"$\alpha\beta\gamma\delta\epsilon\ \Gamma\Delta\Theta\Lambda\Sigma\Omega\ \varphi\vartheta$",
    r"$\mathbb{R}^n\ \mathcal{L}\ \mathfrak{g}\ \mathbf{v}\ \mathsf{A}\ \mathtt{code}\ \mathrm{d}x$",
    r"$\textcolor{#d62728}{red} + \textcolor{#1f77b4}{blue} = \colorbox{#ffdd55}{x^2}$",
    r"$\lim_{x \to 0} \frac{\sin x}{x} = 1,\ \log_2 n,\ \max_{i} a_i$",
    r"$\prod_{p} \frac{1}{1-p^{-s}} \leq \bigcup_{i} A_i \cap B \neq \emptyset$",
    r"$a \pm b \times c \div d \approx e \equiv f \propto g \rightarrow \infty$",
    r"$\langle \psi | \phi \rangle\ \lfloor x \rfloor\ \lceil y \rceil\ \left\{ z \right\}$",
    r"$p(x) = \frac{1}{\sigma\sqrt{2\pi}} e^{-\frac{(x-\mu)^2}{2\sigma^2}}$",
    r"$\text{mean } \bar{x} = \frac{1}{N}\sum x_i$ and $\operatorname{Var}(x)$",
    r"Cost: \$5 per $\mathrm{m}^2$, $T \approx 300\,\mathrm{K}$",
    r"$\nabla \times \vec{B} = \mu_0 \vec{J} + \mu_0\epsilon_0 \frac{\partial \vec{E}}{\partial t}$",
    # The extension vocabulary: commands of other TeX-like tools.
    r"$\rm d\it x\ {\bf v}\ {\sf A}\ {\tt code}\ {\cal L}\quad \boldsymbol{x\alpha\Gamma 1}\ x\alpha\Gamma 1$",
    r"$\underline{abc}\ \overset{def}{=}\ \underset{x\to 0}{\lim}\ a \stackrel{!}{=} b\ \mathring{u}\ \AA$",
    r"$\sum_{\substack{0<i<m\\0<j<n}} P_{ij}\ \genfrac{}{}{0}{}{n}{k}\ \genfrac{[}{]}{1pt}{}{a}{b}\ \genfrac{}{}{}{2}{1}{2}$",
    r"$\left\{ x \middle/ \frac{x^2}{2} < 1 \right\}\ \|v\| = \vert x\vert\ \Vert A\Vert\ a\backslash b\ f\/(x)$",
    r"$a\thinspace b\enspace c\>d\hspace{1em}e\hspace{6pt}f\quad \color{#d62728}red\ {\color{#1f77b4}blue}\ red$",
    r"$\{1,2\}\ 50\%\ \#3\ a\_b\ \&\ \imath\jmath\ A\Cap B\ A\Cup B\ a\barwedge b\ a\dotplus b$",
    r"$x\doteqdot y\ f\leftharpoonup g\ f\rightharpoonup g\ a\leqslant b\ p\implies q\ A\twoheadrightarrow B$",
    # Glyphs built from the fonts' parts where no ready-made size is big enough.
    r"$\left( \begin{matrix} a\\b\\c\\d\\e\\f\\g \end{matrix} \right) \left| \begin{matrix} a&b\\c&d \end{matrix} \right| \left[ \begin{matrix} 1\\2\\3\\4\\5 \end{matrix} \right] \left\{ \begin{matrix} x\\y\\z\\w\\v\\u\\t\\s \end{matrix} \right. \sqrt{\frac{\frac{\frac{a}{b}}{c}}{\frac{d}{\frac{e}{f}}}}$",
    r"$\overbrace{a+b+\cdots+z}^{26}\ \underbrace{x_1+x_2+\cdots+x_n}_{n\ \mathrm{terms}}$",
    r"$\overrightarrow{AB}\ \overleftarrow{PQRSTUV}\quad A \xrightarrow{f} B \xleftarrow[\mathrm{inverse}]{g^{-1}} C$",
]

SIZE = 13.0
ROW = 34.0  # the least room a row takes; taller labels take more
GAP = 8.0
COLUMN = 400.0
WIDTH = 2 * COLUMN + 40
FONTSETS = ("sans", "stix")


def row_baselines(scene):
    """Each row's baseline: rows are ROW apart, or further where a label of
    either font set reaches higher or lower than that leaves room for."""
    extents = []
    for fontset in FONTSETS:
        cc.set_mathtext_fontset(fontset)
        extents.append([scene.measure_math(label, SIZE)[1:] for label in LABELS])
    ascents = [max(e[row][0] for e in extents) for row in range(len(LABELS))]
    depths = [max(e[row][1] for e in extents) for row in range(len(LABELS))]
    baselines = [70.0]
    for row in range(1, len(LABELS)):
        baselines.append(baselines[-1] + max(ROW, depths[row - 1] + ascents[row] + GAP))
    return baselines, baselines[-1] + depths[-1] + 20


def build():
    baselines, height = row_baselines(cc.Scene(1.0, 1.0))
    scene = cc.Scene(WIDTH, height)
    scene.add_path([(0, 0), (WIDTH, 0), (WIDTH, height), (0, height)], fill_color=(255,) * 4,
                   close=True)
    for column, fontset in enumerate(FONTSETS):
        cc.set_mathtext_fontset(fontset)
        x = 20 + column * (COLUMN + 10)
        scene.add_text(x, 30, f'math font set "{fontset}"', 14.0, (0, 0, 0, 255), "bold")
        for row, label in enumerate(LABELS):
            y = baselines[row]
            width, ascent, depth = scene.measure_math(label, SIZE)
            # The box the label measures, behind it, to show that measuring
            # and drawing agree.
            scene.add_path([(x, y - ascent), (x + width, y - ascent), (x + width, y + depth),
                            (x, y + depth)], fill_color=(235, 242, 250, 255), close=True)
            scene.add_math(x, y, label, SIZE)
    cc.set_mathtext_fontset("sans")
    return scene


if __name__ == "__main__":
    write_all(build(), sys.argv[1] if len(sys.argv) > 1 else "out", "math_gallery", dpi=150.0)
