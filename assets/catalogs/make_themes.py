#!/usr/bin/env python3
"""Writes themes.json: the theme gallery embedded in the app.

Each theme is given by its own published anchor colours (background, foreground, accent and,
for the popular themes, the sixteen colours of its terminal palette; for brand themes the brand's
background, text and primary colour). Every other colour of an entry is stepped from those, so a
theme called "Solarized Light" paints Solarized Light. The first theme, "andromeda", is kept as
written. Run it again after changing a palette:

    python3 assets/catalogs/make_themes.py          # rewrites assets/catalogs/themes.json
    python3 assets/catalogs/make_themes.py --check  # says whether the file is what it would write

It stops when a theme's text on its window or on its accent would be hard to read (contrast
below 4.5:1).
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "themes.json")

SECTIONS = [
    {"id": sid, "label": label, "groups": [{"id": "dark", "label": "Dark"}, {"id": "light", "label": "Light"}]}
    for sid, label in (("popular", "Popular"), ("brands", "Brands"))
]


def P(bg, fg, accent, ansi):
    return {"bg": bg, "fg": fg, "accent": accent, "ansi": ansi.split()}


def B(bg, fg, accent):
    return {"bg": bg, "fg": fg, "accent": accent}


SOLARIZED_ANSI = ("#073642 #dc322f #859900 #b58900 #268bd2 #d33682 #2aa198 #eee8d5 "
                  "#002b36 #cb4b16 #586e75 #657b83 #839496 #6c71c4 #93a1a1 #fdf6e3")
POP_ANSI = ("#333333 #cc0000 #4e9a06 #c4a000 #3465a4 #75507b #06989a #d3d7cf "
            "#88807c #f15d22 #73c48f #ffce51 #48b9c7 #ad7fa8 #34e2e2 #eeeeec")
MAC_TERMINAL_ANSI = ("#000000 #c23621 #25bc24 #adad27 #492ee1 #d338d3 #33bbc8 #cbcccd "
                     "#818383 #fc391f #31e722 #eaec23 #5833ff #f935f8 #14f0f0 #e9ebeb")
ONE_DARK_ANSI = ("#3f4451 #e06c75 #98c379 #e5c07b #61afef #c678dd #56b6c2 #abb2bf "
                 "#5c6370 #e06c75 #98c379 #e5c07b #61afef #c678dd #56b6c2 #ffffff")
VESPER_ANSI = ("#101010 #f5a191 #90b99f #e6b99d #aca1cf #e29eca #ea83a5 #a0a0a0 "
               "#7e7e7e #ff8080 #99ffe4 #ffc799 #b9aeda #ecaad6 #f591b2 #ffffff")
GITHUB_LIGHT_ANSI = ("#24292f #cf222e #116329 #4d2d00 #0969da #8250df #1b7c83 #6e7781 "
                     "#57606a #a40e26 #1a7f37 #633c01 #218bff #a475f9 #3192aa #8c959f")

# Popular themes, in gallery order after "andromeda": id -> (label, scheme, anchors).
POPULAR = [
    ("ayu-dark", "Ayu Dark", "dark", P("#0b0e14", "#bfbdb6", "#e6b450",
        "#01060e #ea6c73 #91b362 #f9af4f #53bdfa #fae994 #90e1c6 #c7c7c7 "
        "#686868 #f07178 #c2d94c #ffb454 #59c2ff #ffee99 #95e6cb #ffffff")),
    ("ayu-mirage", "Ayu Mirage", "dark", P("#1f2430", "#cccac2", "#ffcc66",
        "#191e2a #ed8274 #a6cc70 #fad07b #6dcbfa #cfbafa #90e1c6 #c7c7c7 "
        "#686868 #f28779 #bae67e #ffd580 #73d0ff #d4bfff #95e6cb #ffffff")),
    ("carbonfox", "Carbonfox", "dark", P("#161616", "#f2f4f8", "#78a9ff",
        "#282828 #ee5396 #25be6a #08bdba #78a9ff #be95ff #33b1ff #dfdfe0 "
        "#484848 #f16da6 #46c880 #2dc7c4 #8cb6ff #c8a5ff #52bdff #e4e4e5")),
    ("catppuccin-frappe", "Catppuccin Frappé", "dark", P("#303446", "#c6d0f5", "#ca9ee6",
        "#51576d #e78284 #a6d189 #e5c890 #8caaee #f4b8e4 #81c8be #b5bfe2 "
        "#626880 #e78284 #a6d189 #e5c890 #8caaee #f4b8e4 #81c8be #a5adce")),
    ("catppuccin-macchiato", "Catppuccin Macchiato", "dark", P("#24273a", "#cad3f5", "#c6a0f6",
        "#494d64 #ed8796 #a6da95 #eed49f #8aadf4 #f5bde6 #8bd5ca #b8c0e0 "
        "#5b6078 #ed8796 #a6da95 #eed49f #8aadf4 #f5bde6 #8bd5ca #a5adcb")),
    ("catppuccin-mocha", "Catppuccin Mocha", "dark", P("#1e1e2e", "#cdd6f4", "#cba6f7",
        "#45475a #f38ba8 #a6e3a1 #f9e2af #89b4fa #f5c2e7 #94e2d5 #bac2de "
        "#585b70 #f38ba8 #a6e3a1 #f9e2af #89b4fa #f5c2e7 #94e2d5 #a6adc8")),
    ("claude-code-inspired-dark", "Claude Code Inspired Dark", "dark", P("#262624", "#e8e6dc", "#d97757",
        "#1f1e1d #e5484d #6cb87a #e5b567 #6a9bcc #b88fd8 #5fb3b3 #e8e6dc "
        "#6b6a65 #f07575 #86cf94 #f0c987 #8ab4e0 #cda6e8 #7fcaca #faf9f5")),
    ("cobalt2", "Cobalt2", "dark", P("#193549", "#ffffff", "#ffc600",
        "#000000 #ff0000 #38de21 #ffe50a #1460d2 #ff005d #00bbbb #bbbbbb "
        "#555555 #f40e17 #3bd01d #edc809 #5555ff #ff55ff #6ae3fa #ffffff")),
    ("dark-pop-ui", "Dark Pop UI", "dark", P("#333333", "#f2f2f2", "#48b9c7", POP_ANSI)),
    ("dracula", "Dracula", "dark", P("#282a36", "#f8f8f2", "#bd93f9",
        "#21222c #ff5555 #50fa7b #f1fa8c #bd93f9 #ff79c6 #8be9fd #f8f8f2 "
        "#6272a4 #ff6e6e #69ff94 #ffffa5 #d6acff #ff92df #a4ffff #ffffff")),
    ("duskfox", "Duskfox", "dark", P("#232136", "#e0def4", "#c4a7e7",
        "#393552 #eb6f92 #a3be8c #f6c177 #569fba #c4a7e7 #9ccfd8 #e0def4 "
        "#47407d #f083a2 #b1d196 #f9cb8c #65b1cd #ccb1ed #a6dae3 #e2e0f7")),
    ("everforest-dark", "Everforest Dark", "dark", P("#2d353b", "#d3c6aa", "#a7c080",
        "#475258 #e67e80 #a7c080 #dbbc7f #7fbbb3 #d699b6 #83c092 #d3c6aa "
        "#859289 #e67e80 #a7c080 #dbbc7f #7fbbb3 #d699b6 #83c092 #d3c6aa")),
    ("github-dark", "GitHub Dark", "dark", P("#0d1117", "#e6edf3", "#58a6ff",
        "#484f58 #ff7b72 #3fb950 #d29922 #58a6ff #bc8cff #39c5cf #b1bac4 "
        "#6e7681 #ffa198 #56d364 #e3b341 #79c0ff #d2a8ff #56d4dd #ffffff")),
    ("github-dark-dimmed", "GitHub Dark Dimmed", "dark", P("#22272e", "#adbac7", "#539bf5",
        "#545d68 #f47067 #57ab5a #c69026 #539bf5 #b083f0 #39c5cf #909dab "
        "#636e7b #ff938a #6bc46d #daaa3f #6cb6ff #dcbdfb #56d4dd #cdd9e5")),
    ("gruvbox-dark", "Gruvbox Dark", "dark", P("#282828", "#ebdbb2", "#fe8019",
        "#282828 #cc241d #98971a #d79921 #458588 #b16286 #689d6a #a89984 "
        "#928374 #fb4934 #b8bb26 #fabd2f #83a598 #d3869b #8ec07c #ebdbb2")),
    ("horizon", "Horizon", "dark", P("#1c1e26", "#d5d8da", "#e95678",
        "#16161c #e95678 #29d398 #fab795 #26bbd9 #ee64ac #59e1e3 #d5d8da "
        "#5b5858 #ec6a88 #3fdaa4 #fbc3a7 #3fc4de #f075b5 #6be4e6 #d5d8da")),
    ("houston", "Houston", "dark", P("#17191e", "#eef0f9", "#4bf3c8",
        "#17191e #dc3657 #4bf3c8 #ffd493 #2b7eca #ad5dca #24c0cf #eef0f9 "
        "#545864 #f4587e #62f5d0 #ffe3b5 #54b9ff #acafff #00daef #ffffff")),
    ("kanagawa", "Kanagawa", "dark", P("#1f1f28", "#dcd7ba", "#7e9cd8",
        "#090618 #c34043 #76946a #c0a36e #7e9cd8 #957fb8 #6a9589 #c8c093 "
        "#727169 #e82424 #98bb6c #e6c384 #7fb4ca #938aa9 #7aa89f #dcd7ba")),
    ("macos-classic-dark", "macOS Classic Dark", "dark", P("#1e1e1e", "#dfdfdf", "#0a84ff", MAC_TERMINAL_ANSI)),
    ("min-dark", "Min Dark", "dark", P("#1f1f1f", "#d7dae0", "#b392f0",
        "#1f1f1f #f97583 #85e89d #ffea7f #79b8ff #b392f0 #73e3ff #d7dae0 "
        "#6b737c #fdaeb7 #bef5cb #fff5b1 #c8e1ff #d1bcf9 #a0f0ff #ffffff")),
    ("monokai", "Monokai", "dark", P("#272822", "#f8f8f2", "#a6e22e",
        "#272822 #f92672 #a6e22e #f4bf75 #66d9ef #ae81ff #a1efe4 #f8f8f2 "
        "#75715e #f92672 #a6e22e #f4bf75 #66d9ef #ae81ff #a1efe4 #f9f8f5")),
    ("moonlight", "Moonlight", "dark", P("#222436", "#c8d3f5", "#82aaff",
        "#1b1d2b #ff757f #c3e88d #ffc777 #82aaff #c099ff #86e1fc #828bb8 "
        "#444a73 #ff757f #c3e88d #ffc777 #82aaff #c099ff #86e1fc #c8d3f5")),
    ("night-owl", "Night Owl", "dark", P("#011627", "#d6deeb", "#82aaff",
        "#011627 #ef5350 #22da6e #c5e478 #82aaff #c792ea #21c7a8 #ffffff "
        "#575656 #ef5350 #22da6e #ffeb95 #82aaff #c792ea #7fdbca #ffffff")),
    ("nightfox", "Nightfox", "dark", P("#192330", "#cdcecf", "#719cd6",
        "#393b44 #c94f6d #81b29a #dbc074 #719cd6 #9d79d6 #63cdcf #dfdfe0 "
        "#575860 #d16983 #8ebaa4 #e0c989 #86abdc #baa1e2 #7ad5d6 #e4e4e5")),
    ("noctis", "Noctis", "dark", P("#052529", "#b2cacd", "#40d4e7",
        "#324a4d #e66533 #49e9a6 #e4b781 #49ace9 #df769b #49d6e9 #b2cacd "
        "#47686c #e97749 #60ebb1 #e69533 #60b6eb #e798b3 #60dbeb #c1d4d7")),
    ("nord", "Nord", "dark", P("#2e3440", "#d8dee9", "#88c0d0",
        "#3b4252 #bf616a #a3be8c #ebcb8b #81a1c1 #b48ead #88c0d0 #e5e9f0 "
        "#4c566a #bf616a #a3be8c #ebcb8b #81a1c1 #b48ead #8fbcbb #eceff4")),
    ("nordfox", "Nordfox", "dark", P("#2e3440", "#cdcecf", "#81a1c1",
        "#3b4252 #bf616a #a3be8c #ebcb8b #81a1c1 #b48ead #88c0d0 #e5e9f0 "
        "#465780 #d06f79 #b1d196 #f0d399 #8cafd2 #c895bf #93ccdc #e7ecf4")),
    ("one-dark", "One Dark", "dark", P("#282c34", "#abb2bf", "#61afef", ONE_DARK_ANSI)),
    ("one-dark-pro-glass", "One Dark Pro Glass", "dark", P("#1e2228", "#abb2bf", "#61afef", ONE_DARK_ANSI)),
    ("one-dark-pro-max", "One Dark Pro Max", "dark", P("#23272e", "#abb2bf", "#c678dd", ONE_DARK_ANSI)),
    ("oxocarbon", "Oxocarbon", "dark", P("#161616", "#f2f4f8", "#ff7eb6",
        "#262626 #ee5396 #42be65 #ffe97b #33b1ff #ff7eb6 #3ddbd9 #dde1e6 "
        "#393939 #ee5396 #42be65 #ffe97b #33b1ff #ff7eb6 #3ddbd9 #ffffff")),
    ("palenight", "Palenight", "dark", P("#292d3e", "#a6accd", "#c792ea",
        "#292d3e #f07178 #c3e88d #ffcb6b #82aaff #c792ea #89ddff #d0d0d0 "
        "#434758 #ff8b92 #ddffa7 #ffe585 #9cc4ff #e1acff #a3f7ff #ffffff")),
    ("poimandres", "Poimandres", "dark", P("#1b1e28", "#a6accd", "#5de4c7",
        "#1b1e28 #d0679d #5de4c7 #fffac2 #89ddff #fcc5e9 #add7ff #ffffff "
        "#a6accd #d0679d #5de4c7 #fffac2 #add7ff #fae4fc #89ddff #ffffff")),
    ("rich-vesper", "Rich Vesper", "dark", P("#141414", "#e8e8e8", "#ffc799", VESPER_ANSI)),
    ("rose-pine", "Rosé Pine", "dark", P("#191724", "#e0def4", "#c4a7e7",
        "#26233a #eb6f92 #31748f #f6c177 #9ccfd8 #c4a7e7 #ebbcba #e0def4 "
        "#6e6a86 #eb6f92 #31748f #f6c177 #9ccfd8 #c4a7e7 #ebbcba #e0def4")),
    ("shades-of-purple", "Shades of Purple", "dark", P("#2d2b55", "#ffffff", "#fad000",
        "#000000 #ec3a37 #3ad900 #fad000 #6943ff #ff2c70 #80fcff #ffffff "
        "#5c5c61 #ec3a37 #3ad900 #fad000 #6943ff #fb94ff #80fcff #ffffff")),
    ("soft-dark-pop-ui", "Soft Dark Pop UI", "dark", P("#3a3836", "#e6e1dc", "#faa41a", POP_ANSI)),
    ("solarized-dark", "Solarized Dark", "dark", P("#002b36", "#839496", "#268bd2", SOLARIZED_ANSI)),
    ("synthwave-84", "Synthwave '84", "dark", P("#262335", "#ffffff", "#ff7edb",
        "#241b2f #fe4450 #72f1b8 #fede5d #03edf9 #ff7edb #03edf9 #ffffff "
        "#495495 #fe4450 #72f1b8 #fede5d #03edf9 #ff7edb #03edf9 #ffffff")),
    ("terafox", "Terafox", "dark", P("#152528", "#e6eaea", "#5a93aa",
        "#2f3239 #e85c51 #7aa4a1 #fda47f #5a93aa #ad5c7c #a1cdd8 #ebebeb "
        "#4e5157 #eb746b #8eb2af #fdb292 #73a3b7 #b97490 #afd4de #eeeeee")),
    ("tokyo-night", "Tokyo Night", "dark", P("#1a1b26", "#c0caf5", "#7aa2f7",
        "#15161e #f7768e #9ece6a #e0af68 #7aa2f7 #bb9af7 #7dcfff #a9b1d6 "
        "#414868 #f7768e #9ece6a #e0af68 #7aa2f7 #bb9af7 #7dcfff #c0caf5")),
    ("vesper", "Vesper", "dark", P("#101010", "#ffffff", "#ffc799", VESPER_ANSI)),
    ("vesper-blur", "Vesper Blur", "dark", P("#181818", "#ffffff", "#99ffe4", VESPER_ANSI)),
    ("vitesse-dark", "Vitesse Dark", "dark", P("#121212", "#dbd7ca", "#4d9375",
        "#393a34 #cb7676 #4d9375 #e6cc77 #6394bf #d9739f #5eaab5 #dbd7ca "
        "#777777 #cb7676 #4d9375 #e6cc77 #6394bf #d9739f #5eaab5 #ffffff")),
    ("ayu-light", "Ayu Light", "light", P("#fcfcfc", "#5c6166", "#fa8d3e",
        "#000000 #ea6c6d #6cbf43 #eca944 #3199e1 #9e75c7 #46ba94 #bababa "
        "#686868 #f07171 #86b300 #f2ae49 #399ee6 #a37acc #4cbf99 #d1d1d1")),
    ("catppuccin-latte", "Catppuccin Latte", "light", P("#eff1f5", "#4c4f69", "#8839ef",
        "#5c5f77 #d20f39 #40a02b #df8e1d #1e66f5 #ea76cb #179299 #acb0be "
        "#6c6f85 #d20f39 #40a02b #df8e1d #1e66f5 #ea76cb #179299 #bcc0cc")),
    ("dawnfox", "Dawnfox", "light", P("#faf4ed", "#575279", "#286983",
        "#575279 #b4637a #618774 #ea9d34 #286983 #907aa9 #56949f #e5e9f0 "
        "#5f5695 #c26d85 #629f81 #eea846 #2d81a3 #9a80b9 #5ca7b4 #e6ebf3")),
    ("dayfox", "Dayfox", "light", P("#f6f2ee", "#3d2b5a", "#2848a9",
        "#352c24 #a5222f #396847 #ac5402 #2848a9 #6e33ce #287980 #f2e9e1 "
        "#534c45 #b3434e #577f63 #b86e28 #4863b6 #8452d5 #488d93 #f4ece6")),
    ("everforest-light", "Everforest Light", "light", P("#fdf6e3", "#5c6a72", "#8da101",
        "#5c6a72 #f85552 #8da101 #dfa000 #3a94c5 #df69ba #35a77c #e0dcc7 "
        "#829181 #f85552 #8da101 #dfa000 #3a94c5 #df69ba #35a77c #fdf6e3")),
    ("github-light", "GitHub Light", "light", P("#ffffff", "#1f2328", "#0969da", GITHUB_LIGHT_ANSI)),
    ("gruvbox-light", "Gruvbox Light", "light", P("#fbf1c7", "#3c3836", "#af3a03",
        "#fbf1c7 #cc241d #98971a #d79921 #458588 #b16286 #689d6a #7c6f64 "
        "#928374 #9d0006 #79740e #b57614 #076678 #8f3f71 #427b58 #3c3836")),
    ("horizon-bright", "Horizon Bright", "light", P("#fdf0ed", "#1c1e26", "#da103f",
        "#16161c #da103f #1eb980 #f6661e #26bbd9 #ee64ae #1d8991 #fadad1 "
        "#1a1c23 #e33356 #1fc286 #f77d26 #3fc6de #f075b7 #1eaeae #fdf0ed")),
    ("kanagawa-lotus", "Kanagawa Lotus", "light", P("#f2ecbc", "#545464", "#4d699b",
        "#1f1f28 #c84053 #6f894e #77713f #4d699b #b35b79 #597b75 #545464 "
        "#8a8980 #d7474b #6e915f #836f4a #6693bf #624c83 #5e857a #43436c")),
    ("light-owl", "Light Owl", "light", P("#fbfbfb", "#403f53", "#4876d6",
        "#403f53 #de3d3b #08916a #e0af02 #288ed7 #d6438a #2aa298 #f0f0f0 "
        "#989fb1 #de3d3b #08916a #daaa01 #4876d6 #d6438a #2aa298 #f0f0f0")),
    ("macos-classic-light", "macOS Classic Light", "light", P("#ececec", "#1d1d1f", "#007aff", MAC_TERMINAL_ANSI)),
    ("min-light", "Min Light", "light", P("#ffffff", "#24292e", "#1976d2", GITHUB_LIGHT_ANSI)),
    ("noctis-lux", "Noctis Lux", "light", P("#fef8ec", "#005661", "#0095a8",
        "#003b42 #e34e1c #00b368 #f49725 #0094f0 #ff5792 #00bdd6 #8ca6a6 "
        "#004d57 #ff4000 #00d17a #ff8c00 #0fa3ff #ff6b9f #00cbe6 #bbc3c4")),
    ("one-light", "One Light", "light", P("#fafafa", "#383a42", "#4078f2",
        "#383a42 #e45649 #50a14f #c18401 #4078f2 #a626a4 #0184bc #a0a1a7 "
        "#4f525e #e06c75 #98c379 #e5c07b #61afef #c678dd #56b6c2 #ffffff")),
    ("rose-pine-dawn", "Rosé Pine Dawn", "light", P("#faf4ed", "#575279", "#907aa9",
        "#f2e9e1 #b4637a #286983 #ea9d34 #56949f #907aa9 #d7827e #575279 "
        "#9893a5 #b4637a #286983 #ea9d34 #56949f #907aa9 #d7827e #575279")),
    # Solarized's body text base00 (#657b83) reads at 4.2:1 on base3; its emphasised text base01
    # is used so the window's text passes 4.5:1.
    ("solarized-light", "Solarized Light", "light", P("#fdf6e3", "#586e75", "#268bd2", SOLARIZED_ANSI)),
    ("tokyo-night-day", "Tokyo Night Day", "light", P("#e1e2e7", "#3760bf", "#2e7de9",
        "#e9e9ed #f52a65 #587539 #8c6c3e #2e7de9 #9854f1 #007197 #6172b0 "
        "#a1a6c5 #f52a65 #587539 #8c6c3e #2e7de9 #9854f1 #007197 #3760bf")),
    ("vitesse-light", "Vitesse Light", "light", P("#ffffff", "#393a34", "#1c6b48",
        "#121212 #ab5959 #1e754f #bda437 #296aa3 #a13865 #2993a3 #dbd7ca "
        "#aaaaaa #ab5959 #1e754f #bda437 #296aa3 #a13865 #2993a3 #dddddd")),
]

# Brand themes: the brand's own background, text and primary colour.
BRANDS = [
    ("auth0-dark", "Auth0 Dark", "dark", B("#191919", "#f0f0f0", "#eb5424")),
    ("aws-dark", "AWS Dark", "dark", B("#232f3e", "#eaeded", "#ff9900")),
    ("browserbase-dark", "Browserbase Dark", "dark", B("#141414", "#f5f5f5", "#f03603")),
    ("claude-dark", "Claude Dark", "dark", B("#262624", "#faf9f5", "#d97757")),
    ("clerk-dark", "Clerk Dark", "dark", B("#131316", "#eeeef0", "#6c47ff")),
    ("cloudflare-dark", "Cloudflare Dark", "dark", B("#1d1f20", "#f2f2f2", "#f38020")),
    ("cursor-dark", "Cursor Dark", "dark", B("#181818", "#e4e4e4", "#228df2")),
    ("elevenlabs-dark", "ElevenLabs Dark", "dark", B("#0a0a0a", "#fafafa", "#e4e4e7")),
    ("firecrawl-dark", "Firecrawl Dark", "dark", B("#0f0f0f", "#f5f5f5", "#fa5d19")),
    ("gemini-dark", "Gemini Dark", "dark", B("#131314", "#e3e3e3", "#8ab4f8")),
    ("mintlify-dark", "Mintlify Dark", "dark", B("#0f1117", "#f3f4f6", "#55d799")),
    ("mistral-dark", "Mistral Dark", "dark", B("#1e1e1e", "#fffaeb", "#ff7000")),
    ("nuxt-dark", "Nuxt Dark", "dark", B("#020420", "#ffffff", "#00dc82")),
    ("openai-dark", "OpenAI Dark", "dark", B("#212121", "#ececec", "#10a37f")),
    ("perplexity-dark", "Perplexity Dark", "dark", B("#191a1a", "#e8e8e6", "#20b8cd")),
    ("prisma-dark", "Prisma Dark", "dark", B("#1a202c", "#f7fafc", "#7f9cf5")),
    ("resend-dark", "Resend Dark", "dark", B("#000000", "#ededed", "#3b9eff")),
    ("stripe", "Stripe", "dark", B("#0a2540", "#f6f9fc", "#635bff")),
    ("supabase-dark", "Supabase Dark", "dark", B("#1c1c1c", "#ededed", "#3ecf8e")),
    ("tailwind-dark", "Tailwind Dark", "dark", B("#0f172a", "#e2e8f0", "#38bdf8")),
    ("trigger-dev-dark", "Trigger.dev Dark", "dark", B("#121317", "#d7d9dd", "#a8ff53")),
    ("vercel-dark", "Vercel Dark", "dark", B("#000000", "#ededed", "#3291ff")),
    ("auth0-light", "Auth0 Light", "light", B("#ffffff", "#191919", "#eb5424")),
    ("aws-light", "AWS Light", "light", B("#ffffff", "#16191f", "#ec7211")),
    ("browserbase-light", "Browserbase Light", "light", B("#f9f6f4", "#100d0d", "#f03603")),
    ("claude-light", "Claude Light", "light", B("#faf9f5", "#141413", "#c96442")),
    ("clerk-light", "Clerk Light", "light", B("#ffffff", "#131316", "#6c47ff")),
    ("cloudflare-light", "Cloudflare Light", "light", B("#ffffff", "#222222", "#f38020")),
    ("cursor-light", "Cursor Light", "light", B("#fcfcfc", "#141414", "#228df2")),
    ("elevenlabs-light", "ElevenLabs Light", "light", B("#ffffff", "#000000", "#000000")),
    ("firecrawl-light", "Firecrawl Light", "light", B("#f9f9f9", "#262626", "#fa5d19")),
    ("gemini-light", "Gemini Light", "light", B("#ffffff", "#1f1f1f", "#0b57d0")),
    ("mintlify-light", "Mintlify Light", "light", B("#ffffff", "#0f172a", "#0d9373")),
    ("mistral-light", "Mistral Light", "light", B("#fffaeb", "#1e1e1e", "#fa500f")),
    ("nuxt-light", "Nuxt Light", "light", B("#ffffff", "#020420", "#00dc82")),
    ("openai-light", "OpenAI Light", "light", B("#ffffff", "#0d0d0d", "#10a37f")),
    ("perplexity-light", "Perplexity Light", "light", B("#fcfcf9", "#13343b", "#20808d")),
    ("prisma-light", "Prisma Light", "light", B("#ffffff", "#1a202c", "#5a67d8")),
    ("resend-light", "Resend Light", "light", B("#ffffff", "#1c2024", "#000000")),
    ("supabase-light", "Supabase Light", "light", B("#fcfcfc", "#171717", "#3ecf8e")),
    ("tailwind-light", "Tailwind Light", "light", B("#ffffff", "#0f172a", "#0ea5e9")),
    ("trigger-dev-light", "Trigger.dev Light", "light", B("#ffffff", "#121317", "#41a61b")),
    ("vercel-light", "Vercel Light", "light", B("#ffffff", "#171717", "#0070f3")),
]

# Brands publish no terminal palette: their terminals take these hues, with black and white
# taken from the brand's own background and text.
BRAND_HUES = {
    "dark": "#d14747 #33cc5e #e2d136 #477ed1 #ca66cc #47d1d1".split(),
    "light": "#b82e2e #279b47 #bbab1b #295aa3 #9f36a1 #279b9b".split(),
}

# How far each colour stands from the background toward the foreground (0 is the background).
STEPS = {
    "menu": 0.02, "panel": 0.035, "control": 0.06, "hover": 0.08, "panel-line": 0.09,
    "control-active": 0.13, "menu-line": 0.13, "line": 0.15,
    "fg-faint": 0.55, "fg-subtle": 0.70, "fg-muted": 0.88,
}
COLOR_KEYS = ["app", "panel", "panel-line", "line", "control", "control-active", "hover", "menu",
              "menu-line", "fg", "fg-muted", "fg-subtle", "fg-faint", "accent"]


def rgb(h):
    return [int(h[i:i + 2], 16) for i in (1, 3, 5)]


def hexc(c):
    return "#" + "".join("%02x" % max(0, min(255, round(v))) for v in c)


def mix(a, b, t):
    a, b = rgb(a), rgb(b)
    return hexc([x + (y - x) * t for x, y in zip(a, b)])


def luminance(h):
    def lin(v):
        v /= 255
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (lin(v) for v in rgb(h))
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def readable_on(fill, preferred):
    """The first of the theme's own colours that reads on fill, else black or white."""
    for c in preferred:
        if contrast(c, fill) >= 4.5:
            return c
    return max(["#000000", "#ffffff"], key=lambda c: contrast(c, fill))


def brand_ansi(app, fg, light):
    hues = BRAND_HUES["light" if light else "dark"]
    if light:
        brights = [mix(h, "#000000", 0.25) for h in hues]
        return ([fg] + hues + [mix(app, fg, 0.2)] +
                [mix(fg, "#000000", 0.25)] + brights + [mix(app, fg, 0.45)])
    brights = [mix(h, "#ffffff", 0.25) for h in hues]
    return ([app] + hues + [fg] + [mix(app, fg, 0.55)] + brights + [mix(fg, "#ffffff", 0.3)])


def entry(tid, label, scheme, section, a):
    light = scheme == "light"
    app, fg, accent = a["bg"], a["fg"], a["accent"]
    ansi = a.get("ansi") or brand_ansi(app, fg, light)
    assert len(ansi) == 16, tid
    colors = {"app": app, "fg": fg, "accent": accent}
    for key, t in STEPS.items():
        colors[key] = mix(app, fg, t)
    red, green, yellow = ansi[1], ansi[2], ansi[3]
    extras = {
        "--status-backlog-glyph": colors["fg-subtle"],
        "--status-todo-glyph": colors["fg-muted"],
        "--status-waiting-glyph": yellow,
        "--tree-guide": colors["fg-faint"],
        "--color-accent-bright": mix(accent, "#000000" if light else "#ffffff", 0.2),
        "--color-on-accent": readable_on(accent, [app, fg]),
        "--color-done": green,
        "--color-warning": yellow,
        "--color-danger": red,
        "--color-on-danger": readable_on(red, ["#ffffff", "#000000"]),
    }
    terminal = {
        "foreground": fg,
        "cursor": accent,
        "cursorAccent": app,
        "selectionBackground": mix(app, accent, 0.3),
        "selectionForeground": fg,
        "ansi": ansi,
    }
    kind = "brand" if section == "brands" else "theme"
    return {
        "id": tid,
        "label": label,
        "description": "%s: a %s palette for the whole window and its terminals" % (label, scheme),
        "scheme": scheme,
        "section": section,
        "source": {"origin": "vasdel", "note": "colours follow the %s's published palette" % kind},
        "colors": {k: colors[k] for k in COLOR_KEYS},
        "extras": extras,
        "terminal": terminal,
    }


# Kept exactly as first written: the form every other entry follows.
ANDROMEDA = {
    "id": "andromeda",
    "label": "Andromeda",
    "description": "Andromeda: a dark palette for the whole window and its terminals",
    "scheme": "dark",
    "section": "popular",
    "source": {"origin": "vasdel", "note": "colours follow the theme's published palette"},
    "colors": {
        "app": "#1b1e24", "panel": "#23262e", "panel-line": "#2e3038", "line": "#3c3e46",
        "control": "#2b2e36", "control-active": "#383a43", "hover": "#2f323a", "menu": "#1f2229",
        "menu-line": "#383a43", "fg": "#d5ced9", "fg-muted": "#c0bac4", "fg-subtle": "#9c98a2",
        "fg-faint": "#a0a1a7", "accent": "#00e8c6",
    },
    "extras": {
        "--status-backlog-glyph": "#9c98a2", "--status-todo-glyph": "#c0bac4",
        "--status-waiting-glyph": "#e5e512", "--tree-guide": "#a0a1a7",
        "--color-accent-bright": "#38edd3", "--color-on-accent": "#1b1e24",
        "--color-done": "#05bc79", "--color-warning": "#e5e512", "--color-danger": "#d24444",
        "--color-on-danger": "#000000",
    },
    "terminal": {
        "foreground": "#d5ced9", "cursor": "#ffffff", "cursorAccent": "#23262e",
        "selectionBackground": "#3d4352", "selectionForeground": "#d5ced9",
        "ansi": ("#000000 #ce3535 #05bc79 #e5e512 #2472c8 #bc3fbc #0fa8cd #e5e5e5 "
                 "#6f6f6f #ce3535 #05bc79 #e5e512 #2472c8 #bc3fbc #0fa8cd #e5e5e5").split(),
    },
}


def build():
    themes = [ANDROMEDA]
    themes += [entry(i, l, s, "popular", a) for i, l, s, a in POPULAR]
    themes += [entry(i, l, s, "brands", a) for i, l, s, a in BRANDS]
    problems = []
    for t in themes:
        c, x = t["colors"], t["extras"]
        if contrast(c["fg"], c["app"]) < 4.5:
            problems.append("%s: text on the window reads at %.2f:1" % (t["id"], contrast(c["fg"], c["app"])))
        if contrast(x["--color-on-accent"], c["accent"]) < 4.5:
            problems.append("%s: text on the accent reads at %.2f:1" % (
                t["id"], contrast(x["--color-on-accent"], c["accent"])))
    if problems:
        sys.exit("\n".join(problems))
    return {"sections": SECTIONS, "themes": themes}


def main():
    text = json.dumps(build(), indent=2, ensure_ascii=False) + "\n"
    if "--check" in sys.argv[1:]:
        with open(OUT, encoding="utf-8", newline="") as f:
            same = f.read() == text.replace("\n", "\r\n")
        print("themes.json is up to date" if same else "themes.json differs; run make_themes.py")
        return 0 if same else 1
    with open(OUT, "w", encoding="utf-8", newline="\r\n") as f:  # the file keeps its CRLF lines
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
