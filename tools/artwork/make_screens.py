#!/usr/bin/env python3
"""Writes assets/artwork/screens.json: the looks of every screen (texts,
pictures, and where each button sits and how it looks). The screen map in
app/screen_map.cpp says what the buttons do; a test keeps the two in step.
Run it after changing a layout here: python3 tools/artwork/make_screens.py

Conventions the renderer (frontends/sdl/stage_renderer.cpp) reads:
- a button label may carry a second, smaller line after a newline;
- button styles: "tile" (picture and label on a light card), "nav" (icon
  and label on the section's panel colour), "primary" (saffron), "pad" (a
  round face, the icon, with the label under it) and "inert" (a dimmed nav
  button that does nothing);
- "video" is the player's area: the player and its control bar draw there,
  so nothing of the screen's own is placed inside it.
"""

import json
import os

W, H = 800, 480
INST = {
    "Rebana": "inst_rebana", "Ketipung": "inst_ketipung", "Balasik": "inst_balasik",
    "Tamborin": "inst_tamborin", "Icik": "inst_icik", "Marawis": "inst_marawis", "Tam": "inst_tam",
    "Jidor": "inst_jidor", "BasSteal": "inst_bassteal", "BasBanjari": "inst_basbanjari",
}
# What each instrument is and how its strokes are played: one line for
# tiles, a sentence for pages.
STROKES = {
    "Rebana": "dung · tak", "Ketipung": "duk · tung", "Balasik": "duk · tak", "Tamborin": "cik · ser",
    "Icik": "cik", "Marawis": "tak", "Tam": "tung", "Jidor": "deg · dung", "BasSteal": "deg",
    "BasBanjari": "deg · dung",
}
ABOUT = {
    "Rebana": "A frame drum held in one hand. Dung: low and open, in the middle. Tak: sharp, at the rim.",
    "Ketipung": "A small barrel drum. Duk: low, in the middle. Tung: rings higher, nearer the edge.",
    "Balasik": "A small hand drum for quick answers: a round duk in the middle, a dry tak at the rim.",
    "Tamborin": "A frame drum with jingles in its rim. Cik: one quick shake. Ser: a rolling shake.",
    "Icik": "A stick that carries metal jingles. Each cik is one short, bright shake.",
    "Marawis": "A small, deep hand drum. Its tak is a high, dry slap at the edge of the head.",
    "Tam": "A round drum with a warm, ringing tung, struck between the middle and the rim.",
    "Jidor": "The big bass drum, struck with a padded mallet: a short steal deg, a banjari deg, a long dung.",
    "BasSteal": "A bass drum struck in the middle. Its deg is short, deep and dry: it marks the beat.",
    "BasBanjari": "A large bass frame drum. Deg: firm and short. Dung: long and open. Both in the middle.",
}
# Each stroke sound: its label on a pad, where it is struck (second line) and its diagram.
PAD = {
    "Rebana_dung": ("Dung", "middle", "stroke_centre"),
    "Rebana_tak": ("Tak", "at the rim", "stroke_rim"),
    "Ketipung_Duk": ("Duk", "middle", "stroke_centre"),
    "Ketipung_Tung": ("Tung", "near the edge", "stroke_edge"),
    "Balasik_Duk": ("Duk", "middle", "stroke_centre"),
    "Balasik_Tak": ("Tak", "at the rim", "stroke_rim"),
    "Cik": ("Cik", "one shake", "stroke_shake"),
    "Ser": ("Ser", "rolling shake", "stroke_roll"),
    "Marawis_Tak": ("Tak", "at the edge", "stroke_rim"),
    "Tam_tung": ("Tung", "off the middle", "stroke_edge"),
    "BasSteal_Deg": ("Deg", "middle, held", "stroke_damped"),
    "Banjari_Deg": ("Deg", "middle", "stroke_centre"),
    "BasBanjari_Dung": ("Dung", "middle, open", "stroke_open"),
}
JIDOR_PAD = {"BasSteal_Deg": ("Steal deg", "short, dry"), "Banjari_Deg": ("Banjari deg", "firm"),
             "BasBanjari_Dung": ("Dung", "long, open")}
SHAKEN = {"Tamborin", "Icik"}
LIGHT_DIM = "#D6D9E0"
screens = {}


def rect(x, y, w, h):
    return {"x": round(x, 2), "y": round(y, 2), "w": round(w, 2), "h": round(h, 2)}


def text(t, x, y, w, h, size=18, bold=False, align="left", color=None, kind=None):
    """kind "label": a short name or caption beside a picture (set at 14 units at least); body text is 16 at least."""
    d = {"text": t, **rect(x, y, w, h), "size": size, "bold": bold, "align": align}
    if color:
        d["color"] = color
    if kind:
        d["kind"] = kind
    return d


def image(name, x, y, w, h):
    return {"name": name, **rect(x, y, w, h)}


def nav(label, icon, x, y=400, w=150, h=64, style="nav"):
    return {**rect(x, y, w, h), "label": label, "icon": icon, "style": style}


BACK = lambda: nav("Back", "icon_back", 20)
HOME = lambda: nav("Home", "icon_home", 20)
NEXT = lambda: nav("Next", "icon_next", 630)


def grid(roles, top=80, bottom=384, labels=None, icons=None, left=40, right=760, max_cols=None, style="tile",
         gap=16, aspect=0.95):
    n = len(roles)
    cols = max_cols or (n if n <= 4 else 3 if n <= 6 else 4 if n <= 8 else 5)
    rows = (n + cols - 1) // cols
    cw = (right - left - gap * (cols - 1)) / cols
    ch = min((bottom - top - gap * (rows - 1)) / rows, cw * aspect)
    total_h = rows * ch + gap * (rows - 1)
    y0 = top + (bottom - top - total_h) / 2
    out = {}
    for i, r in enumerate(roles):
        row, col = divmod(i, cols)
        in_row = min(cols, n - row * cols)
        row_w = in_row * cw + gap * (in_row - 1)
        x0 = left + (right - left - row_w) / 2
        out[r] = {**rect(x0 + col * (cw + gap), y0 + row * (ch + gap), cw, ch),
                  "label": (labels or {}).get(r, r), "icon": (icons or {}).get(r, INST.get(r, "")), "style": style}
    return out


def instrument_tiles(roles, **kw):
    labels = {r: r + "\n" + STROKES[r] for r in roles if r in STROKES}
    labels.update(kw.pop("labels", {}))
    return grid(roles, labels=labels, **kw)


def add(name, section, title="", buttons=None, texts=None, images=None, background=None, video=None):
    d = {"section": section, "background": background or "bg_" + section, "title": title,
         "texts": texts or [], "images": images or [], "buttons": buttons or {}}
    if video:
        d["video"] = video
    screens[name] = d


# ---- Shell
add("MainMenu", "shell", "", {
    **grid(["ensembles", "game", "info", "videos"], top=176, bottom=366,
           labels={"ensembles": "Ensembles\nplay the pads", "game": "Rhythm game\ncatch the beat",
                   "info": "About\ninstruments & help", "videos": "Lessons\nwatch and learn"},
           icons={"ensembles": "icon_ensembles", "game": "icon_game", "info": "icon_info", "videos": "icon_videos"}),
    "exit": nav("Exit", "icon_exit", 630),
}, images=[image("logo", 220, 24, 360, 120)],
    texts=[text("Learn the instruments of the frame-drum ensemble", 40, 140, 720, 28, 18, align="center")])
add("ExitConfirm", "shell", "Leave Tabuh?", {
    "cancel": {**rect(170, 300, 210, 72), "label": "Stay", "icon": "icon_back", "style": "nav"},
    "quit": {**rect(420, 300, 210, 72), "label": "Leave", "icon": "icon_exit", "style": "primary"},
}, images=[image("inst_rebana", 340, 64, 120, 120)],
    texts=[text("Nothing is saved, so you can come back any time and start wherever you like.",
                120, 196, 560, 80, 21, align="center")])

# ---- Game section
TIERS = {
    "Easy": ["Rebana", "Ketipung", "Tamborin", "Icik", "Balasik", "Jidor"],
    "Medium": ["Rebana", "Tamborin", "Icik", "Marawis", "BasBanjari", "Tam", "BasSteal"],
    "Hard": ["BasSteal", "Tam", "Balasik", "Rebana", "Tamborin", "Icik"],
}
TIER_RULE = {
    "Easy": "Catch 35 of 43 notes to win. A miss costs 10 catches; with fewer than 10, it ends the game.",
    "Medium": "Catch 40 of 43 notes to win (the icik: 35). A miss costs 10 catches; with fewer, it ends the game.",
    "Hard": "Catch 47 of 51 quick notes to win. A miss costs 5 catches; with fewer than 5, it ends the game.",
}


def coaching(x, y, w=360):
    """The drawing of a finger sliding the catcher, and what it says."""
    return ([image("coach_slide", x, y, 96, 43)],
            [text("Slide your finger (or the mouse) along the bottom: the catcher follows it.", x + 104, y - 4,
                  w - 104, 60, 16)])
game_tiles = grid(["Easy", "Medium", "Hard"], top=108, bottom=300,
                  labels={"Easy": "Easy\n6 instruments", "Medium": "Medium\n7 instruments",
                          "Hard": "Hard\n6 instruments"},
                  icons={"Easy": "tier_easy", "Medium": "tier_medium", "Hard": "tier_hard"}, aspect=0.8)
game_texts = [text("Notes fall in lanes: slide your finger to move the catcher under them. Every catch plays the "
                   "instrument's stroke.", 60, 62, 680, 44, 16, align="center")]
for tier, tile in game_tiles.items():
    names = ", ".join(TIERS[tier])
    game_texts.append(text(names, tile["x"], tile["y"] + tile["h"] + 8, tile["w"], 60, 15, align="center",
                           color=LIGHT_DIM, kind="label"))
add("GameMenu", "game", "Rhythm game", {**game_tiles, "home": HOME()}, texts=game_texts)
for tier, roles in TIERS.items():
    tiles = instrument_tiles(roles, top=112, bottom=390)
    coach_images, coach_texts = coaching(420, 56)
    add(tier + "Menu", "game", tier + ": pick an instrument", {**tiles, "back": BACK()},
        images=[image("tier_" + tier.lower(), 24, 12, 52, 52)] + coach_images,
        texts=[text(TIER_RULE[tier], 84, 52, 326, 62, 16)] + coach_texts)

CYCLE = "{a} {b} {b} {a} {a} {a} {b} {b}"
CYCLE_LANES = [0, 1, 1, 0, 0, 0, 1, 1]  # the first eight notes of every chart the choices lead to


def pattern_card(symbols, catcher_y, width=192, note=22, rows=26, catcher_top=78, line_y=122, catcher_drop=0.6):
    """A card's drawing of its pattern: its first eight notes in the order
    the chart plays them, each in its lane's row, over the catcher at its
    height above the red miss line."""
    step = (width - 24 - note) / 7
    pics = [image(symbols[lane], 12 + i * step, 10 + lane * rows, note, note) for i, lane in enumerate(CYCLE_LANES)]
    pics.append(image("Catcher", width / 2 - 40, catcher_top + (catcher_y - 325) * catcher_drop, 80, 19))
    pics.append(image("misCatcher", 10, line_y, width - 20, 5))
    return pics


choices = {
    # screen: (instrument, tier, what both patterns play, note symbols per lane, catcher y of pattern 1 and 2)
    "EasyRebanaChoice": ("Rebana", "Easy",
                         "The rebana cycle " + CYCLE.format(a="dung", b="tak") + ", one note a second. Pattern 2's "
                         "catcher rides lower, nearer the red line.", ["D", "T"], (325, 364.85)),
    "EasyKetipungChoice": ("Ketipung", "Easy",
                           "The ketipung cycle " + CYCLE.format(a="duk", b="tung") + ", one note a second. Both "
                           "patterns are the same: learn it with one, play it again with the other.",
                           ["D", "T"], (353.75, 353.75)),
    "MediumRebanaChoice": ("Rebana", "Medium",
                           "The rebana cycle " + CYCLE.format(a="dung", b="tak") + ", one note a second, with the "
                           "Medium song. Both patterns are the same cycle.", ["D", "T"], (325, 325)),
    "HardRebanaChoice": ("Rebana", "Hard",
                         "The rebana cycle " + CYCLE.format(a="dung", b="tak") + " at two notes a second, ending on "
                         "a looser phrase. Both patterns are the same rhythm.", ["D", "T"], (325, 325)),
}
for name, (inst, tier, what, symbols, catcher_ys) in choices.items():
    roles = ["pattern 1", "pattern 2"]
    tiles = grid(roles, top=150, bottom=322, labels={"pattern 1": "Pattern 1", "pattern 2": "Pattern 2"},
                 icons={r: INST[inst] for r in roles}, left=200, right=600)
    for role, cy in zip(roles, catcher_ys):
        tiles[role]["pictures"] = pattern_card(symbols, cy)
    coach_images, coach_texts = coaching(200, 336, 400)
    add(name, "game", inst + ": pick a pattern", {**tiles, "back": BACK()},
        images=[image("tier_" + tier.lower(), 24, 12, 52, 52)] + coach_images,
        texts=[text(what, 60, 62, 680, 84, 17, align="center")] + coach_texts)
marawis_tiles = grid(["pattern 1", "pattern 2"], top=84, bottom=300,
                     labels={"pattern 1": "Pattern 1", "pattern 2": "Pattern 2"},
                     icons={"pattern 1": "inst_marawis", "pattern 2": "inst_marawis"}, left=540, right=760, max_cols=1)
for role in ["pattern 1", "pattern 2"]:
    marawis_tiles[role]["pictures"] = pattern_card(["T", "T"], 325, width=220, note=16, rows=18, catcher_top=46,
                                                   line_y=66)
add("MediumMarawisChoice", "game", "Marawis: pick a pattern", {**marawis_tiles, "back": BACK()},
    video=rect(20, 78, 500, 281), images=[image("tier_medium", 24, 12, 52, 52), image("coach_slide", 560, 364, 80, 36)],
    texts=[text("Both patterns play the marawis' tak, one note a second: left right right left left left right "
                "right.", 20, 362, 464, 40, 16, color=LIGHT_DIM),
           text("Watch the lesson, then pick a pattern.", 540, 306, 220, 50, 16, align="center"),
           text("Slide to move the catcher.", 644, 362, 136, 40, 16)])

# The level screens lie under their level: lane guides where its notes fall
# and a side card naming the instrument, away from the score and overlays.
LEVELS = {
    # id: (tier, instrument, [(lane x, note letter, stroke)], notes to catch)
    "Easy_D_Rebana1": ("Easy", "Rebana", [(250, "D", "dung"), (450, "T", "tak")], 35),
    "Easy_D_Rebana2": ("Easy", "Rebana", [(250, "D", "dung"), (450, "T", "tak")], 35),
    "Easy_D_Ketipung1": ("Easy", "Ketipung", [(300, "D", "duk"), (450, "T", "tung")], 35),
    "Easy_D_Ketipung2": ("Easy", "Ketipung", [(300, "D", "duk"), (450, "T", "tung")], 35),
    "Easy_D_Tamborin": ("Easy", "Tamborin", [(250, "C", "cik"), (450, "S", "ser")], 35),
    "Easy_D_Icik": ("Easy", "Icik", [(325, "C", "cik"), (450, "C", "cik")], 35),
    "Easy_D_Balasik": ("Easy", "Balasik", [(250, "D", "duk"), (450, "T", "tak")], 35),
    "Easy_D_Jidor": ("Easy", "Jidor", [(225, "D", "steal deg"), (350, "D", "banjari deg"), (475, "D", "dung")], 35),
    "Medium_Rebana1": ("Medium", "Rebana", [(250, "D", "dung"), (450, "T", "tak")], 40),
    "Medium_Rebana2": ("Medium", "Rebana", [(250, "D", "dung"), (450, "T", "tak")], 40),
    "Medium_Marawis1": ("Medium", "Marawis", [(325, "T", "tak"), (450, "T", "tak")], 40),
    "Medium_Marawis2": ("Medium", "Marawis", [(325, "T", "tak"), (450, "T", "tak")], 40),
    "Medium_Tamborin": ("Medium", "Tamborin", [(250, "C", "cik"), (450, "S", "ser")], 40),
    "Medium_Icik": ("Medium", "Icik", [(325, "C", "cik"), (450, "C", "cik")], 35),
    "Medium_BasBanjari": ("Medium", "BasBanjari", [(225, "D", "deg"), (350, "D", "dung")], 40),
    "Medium_Tam1": ("Medium", "Tam", [(325, "T", "tung"), (450, "T", "tung")], 40),
    "Medium_BasSteal": ("Medium", "BasSteal", [(325, "D", "deg"), (450, "D", "deg")], 40),
    "Hard_Rebana1": ("Hard", "Rebana", [(250, "D", "dung"), (450, "T", "tak")], 47),
    "Hard_Rebana2": ("Hard", "Rebana", [(250, "D", "dung"), (450, "T", "tak")], 47),
    "Hard_BasSteal": ("Hard", "BasSteal", [(325, "D", "deg"), (450, "D", "deg")], 47),
    "Hard_Tam1": ("Hard", "Tam", [(325, "T", "tung"), (450, "T", "tung")], 47),
    "Hard_Balasik": ("Hard", "Balasik", [(250, "D", "duk"), (450, "T", "tak")], 47),
    "Hard_Tamborin": ("Hard", "Tamborin", [(250, "C", "cik"), (450, "S", "ser")], 47),
    "Hard_Icik": ("Hard", "Icik", [(325, "C", "cik"), (450, "C", "cik")], 47),
}
SIDE = ["left", "middle", "right"]
# The lanes of each level's first eight notes: the cycle its chart opens with.
OPENING_LANES = {"Easy_D_Jidor": [0, 1, 1, 2, 0, 2, 1, 1], "Easy_D_Balasik": [0, 0, 1, 0, 0, 1, 1, 1]}
for lid, (tier, inst, lanes, target) in LEVELS.items():
    # Everything to read lies outside the win and lose pictures' rectangle
    # (x 210..631, y 35..434): how to leave on the left, the instrument and
    # its lanes' notes on the right, under the score.
    imgs = [image("lane_guide", x, 0, 56, 473) for x, _, _ in lanes]
    imgs += [image("panel_side", 640, 118, 152, 346), image(INST[inst], 686, 124, 60, 60),
             image("panel_side", 10, 56, 190, 200), image("icon_back", 22, 68, 36, 36)]
    texts = [text(tier + " level", 14, 14, 186, 30, 20, bold=True),
             text("Back key", 66, 68, 130, 36, 18, bold=True),
             text("(Esc on a computer): back to the menu.", 22, 108, 170, 62, 16),
             text(f"Catch {target} notes to fill the bar and win.", 22, 182, 170, 62, 16, color=LIGHT_DIM),
             text(inst, 644, 186, 144, 28, 20, bold=True, align="center")]
    strokes = [st for _, _, st in lanes]
    rows = []
    if len(set(zip([l for _, l, _ in lanes], strokes))) == 1:
        rows.append((lanes[0][1], strokes[0] + ", in every lane"))
    else:
        sides = ["left", "right"] if len(lanes) == 2 else SIDE
        rows = [(letter, f"{side}: {st}") for side, (_, letter, st) in zip(sides, lanes)]
    for i, (letter, what) in enumerate(rows):
        y = 218 + i * 46
        imgs.append(image(letter, 650, y, 40, 40))
        texts.append(text(what, 696, y, 92, 44, 16, kind="label"))
    # Under each lane, below the catcher and clear of the win and lose
    # pictures: the stroke its notes play, with their coin.
    for x, letter, st in lanes:
        texts.append(text(f"{letter} {st}", x + 28 - 62, 440, 124, 28, 16, align="center", kind="label"))
    # The pattern the level opens with, shown from its start under the
    # legend: its first eight notes, each coin in its lane's row, over the
    # beat numbers.
    opening = OPENING_LANES.get(lid, CYCLE_LANES)
    top = 218 + len(rows) * 46 + 2
    texts.append(text("The pattern:", 648, top, 140, 22, 16, bold=True, kind="label"))
    for i, lane in enumerate(opening):
        imgs.append(image(lanes[lane][1], 648 + i * 17, top + 24 + lane * 18, 16, 16))
    for i in range(8):
        texts.append(text(str(i + 1), 648 + i * 17, top + 24 + len(lanes) * 18, 17, 18, 14, align="center",
                          kind="label"))
    add(lid, "game", "", {}, background="bg_level", images=imgs, texts=texts)

# ---- Info section
add("InfoMenu", "info", "About the ensemble and the app", {
    **grid(["page 1", "page 2"], top=96, bottom=330, left=160, right=640,
           labels={"page 1": "The instruments\nand their strokes", "page 2": "How to use Tabuh\npads, game, lessons"},
           icons={"page 1": "inst_rebana", "page 2": "icon_info"}),
    "home": HOME(),
}, texts=[text("Ten instruments, thirteen strokes, and everything you need to find your way around.",
               100, 340, 600, 50, 16, align="center")])
INFO_ROWS = [
    ("Rebana", "frame drum: dung, tak"),
    ("Ketipung", "barrel drum: duk, tung"),
    ("Balasik", "hand drum: duk, tak"),
    ("Tamborin", "jingle drum: cik, ser"),
    ("Icik", "jingle stick: cik"),
    ("Marawis", "deep hand drum: tak"),
    ("Tam", "round drum: tung"),
    ("Jidor", "big bass drum: deg, dung"),
    ("BasSteal", "bass drum: a dry deg"),
    ("BasBanjari", "bass frame drum: deg, dung"),
]
info1_images, info1_texts = [], []
for i, (inst, line) in enumerate(INFO_ROWS):
    col, row = divmod(i, 5)
    x, y = 24 + col * 388, 66 + row * 64
    info1_images.append(image(INST[inst], x, y, 58, 58))
    info1_texts.append(text(inst, x + 66, y + 4, 300, 24, 18, bold=True))
    info1_texts.append(text(line, x + 66, y + 28, 306, 26, 16))
info1_texts.append(text("In the middle of the skin: low and open. At the rim: sharp and short.", 190, 394, 590, 50,
                        16, color=LIGHT_DIM))
add("InfoPage1", "info", "The instruments and their strokes", {"back": BACK()}, images=info1_images,
    texts=info1_texts)
HELP = [
    ("icon_ensembles", "Ensembles",
     "Pick an ensemble, then an instrument, and tap its pads to hear each stroke. The page buttons take you to the "
     "other ensembles."),
    ("icon_game", "Rhythm game",
     "Pick a tier and an instrument, then slide your finger (or the mouse) to move the catcher under the falling "
     "notes. Each catch plays the stroke and fills the bar."),
    ("icon_videos", "Lessons",
     "Pick an instrument and watch it being played. The bar over the video plays, pauses, seeks, sets the volume "
     "and shows captions."),
    ("icon_back", "The Back key",
     "Takes you back to a menu, and is the way out of a game level. On a computer, Escape does the same."),
]
info2_images, info2_texts = [], []
for i, (icon, head, body) in enumerate(HELP):
    y = 62 + i * 84
    info2_images.append(image(icon, 30, y + 6, 60, 60))
    info2_texts.append(text(head, 104, y, 660, 24, 17, bold=True))
    info2_texts.append(text(body, 104, y + 23, 680, 60, 16))
add("InfoPage2", "info", "How to use Tabuh", {"back": BACK()}, images=info2_images, texts=info2_texts)

# ---- Ensemble section
PAGES = {
    "EnsemblePageA": ("Ensemble A: led by the rebana",
                      "The rebanas carry the pattern with dung and tak; ketipung and balasik answer, tamborin and "
                      "icik add jingles, and the jidor holds the beat.",
                      ["Balasik", "Jidor", "Ketipung", "Tamborin", "Icik", "Rebana"]),
    "EnsemblePageB": ("Ensemble B: the big ensemble",
                      "A larger group with two bass drums, BasSteal and BasBanjari, the marawis' high tak, the tam, "
                      "balasik, jingles, and a jidor that rests on this page.",
                      ["BasSteal", "BasBanjari", "Balasik", "Tam", "fifth instrument", "Tamborin", "Icik",
                       "Marawis"]),
    "EnsemblePageC": ("Ensemble C: a small group",
                      "Five players: rebana and ketipung for the pattern, tamborin and icik for the jingles, and "
                      "the jidor for the bass.",
                      ["Jidor", "Ketipung", "Rebana", "Tamborin", "Icik"]),
}


def named_row(top):
    """The ten instruments in two rows of five, each with its name beside it."""
    imgs, txts = [], []
    for k, inst in enumerate(INST):
        row, col = divmod(k, 5)
        x, y = 40 + col * 146, top + row * 52
        imgs.append(image(INST[inst], x, y, 46, 46))
        txts.append(text(inst, x + 50, y + 11, 94, 24, 15, bold=True, kind="label"))
    return imgs, txts


intro_imgs, intro_names = named_row(184)
add("EnsembleIntro", "ensembles", "The ensembles", {"next": NEXT()},
    images=intro_imgs,
    texts=[text("In a frame-drum ensemble every player has a part. The small drums and the jingles keep a busy "
                "pattern going, the rebanas carry the main rhythm with their dung and tak, and the bass drums mark "
                "the beat underneath.", 60, 66, 680, 110, 19),
           text("Meet three ensembles, see which instruments each one uses, and tap the pads to hear every "
                "stroke.", 60, 300, 680, 60, 17, color=LIGHT_DIM)] + intro_names)
add("EnsembleMenu", "ensembles", "Pick an ensemble", {
    **grid(["page A", "page B", "page C"], top=76, bottom=300,
           labels={"page A": "Ensemble A\n6 instruments", "page B": "Ensemble B\n8 instruments",
                   "page C": "Ensemble C\n5 instruments"},
           icons={"page A": "inst_rebana", "page B": "inst_basbanjari", "page C": "inst_tamborin"}, aspect=0.9),
    "home": HOME(),
}, texts=[text("Led by the rebana", 40, 306, 229, 40, 15, align="center", color=LIGHT_DIM, kind="label"),
          text("Two bass drums and marawis", 285, 306, 229, 40, 15, align="center", color=LIGHT_DIM, kind="label"),
          text("A small group", 531, 306, 229, 40, 15, align="center", color=LIGHT_DIM, kind="label")])
for name, (title, about, roles) in PAGES.items():
    tiles = instrument_tiles(roles, top=116, bottom=388, labels={"fifth instrument": "Jidor\nresting"},
                             icons={"fifth instrument": "inst_jidor"})
    add(name, "ensembles", title, {**tiles, "back": BACK()},
        texts=[text(about, 50, 60, 700, 50, 16, align="center")])

pad_screens = {
    "BalasikPadsA": ("Balasik", ["Balasik_Duk", "Balasik_Tak"]),
    "JidorPadsA": ("Jidor", ["BasSteal_Deg", "Banjari_Deg", "BasBanjari_Dung"]),
    "KetipungPadsA": ("Ketipung", ["Ketipung_Duk", "Ketipung_Tung"]),
    "TamborinPadsA": ("Tamborin", ["Cik", "Ser"]),
    "IcikPadsA": ("Icik", ["Cik"]),
    "RebanaPadsA": ("Rebana", ["Rebana_tak", "Rebana_dung"]),
    "BasStealPadsB": ("BasSteal", ["BasSteal_Deg"]),
    "BasBanjariPadsB": ("BasBanjari", ["Banjari_Deg", "BasBanjari_Dung"]),
    "BalasikPadsB": ("Balasik", ["Balasik_Duk", "Balasik_Tak"]),
    "TamPadsB": ("Tam", ["Tam_tung"]),
    "TamborinPadsB": ("Tamborin", ["Cik", "Ser"]),
    "IcikPadsB": ("Icik", ["Cik"]),
    "MarawisPadsB": ("Marawis", ["Marawis_Tak"]),
    "JidorPadsC": ("Jidor", ["BasSteal_Deg", "Banjari_Deg", "BasBanjari_Dung"]),
    "KetipungPadsC": ("Ketipung", ["Ketipung_Duk", "Ketipung_Tung"]),
    "RebanaPadsC": ("Rebana", ["Rebana_dung", "Rebana_tak"]),
    "TamborinPadsC": ("Tamborin", ["Cik", "Ser"]),
    "IcikPadsC": ("Icik", ["Cik"]),
}
PAGE_OF = {"A": "Ensemble A", "B": "Ensemble B", "C": "Ensemble C"}


def page_buttons(style="nav"):
    return {"page A": nav("Page A", "icon_ensembles", 290, w=156, style=style),
            "page B": nav("Page B", "icon_ensembles", 457, w=156, style=style),
            "page C": nav("Page C", "icon_ensembles", 624, w=156, style=style)}


for name, (inst, strokes) in pad_screens.items():
    n = len(strokes)
    size = 160 if n <= 2 else 140
    gap = 28 if n <= 2 else 22
    x0 = 280 + (500 - (n * size + gap * (n - 1))) / 2
    pads = {}
    for i, s in enumerate(strokes):
        label, where, diagram = PAD[s]
        if inst == "Jidor":
            label, where = JIDOR_PAD[s]
        pads[s] = {**rect(x0 + i * (size + gap), 70, size, size + 44), "label": label + "\n" + where,
                   "icon": diagram, "style": "pad"}
    page = PAGE_OF[name[-1]]
    add(name, "ensembles", inst, {**pads, **page_buttons()},
        images=[image(INST[inst], 50, 62, 190, 190)],
        texts=[text(page, 24, 14, 200, 30, 16, kind="label"),
               text(ABOUT[inst], 24, 262, 250, 136, 16),
               text("Tap a pad to hear its stroke. The lines show how it is shaken." if inst in SHAKEN else
                    "Tap a pad to hear its stroke. The dot shows where the " +
                    ("mallet" if inst == "Jidor" else "hand") + " strikes.",
                    290, 318, 490, 50, 16, align="center"),
               text("Ensemble pages:", 24, 414, 250, 36, 16, align="right", kind="label")])
add("InertPadsB", "ensembles", "Jidor", page_buttons(style="inert"),
    images=[image("inst_jidor", 50, 62, 190, 190), image("panel", 290, 70, 470, 230)],
    texts=[text("Ensemble B", 24, 14, 200, 30, 16, kind="label"),
           text("The jidor is resting", 310, 86, 430, 32, 22, bold=True),
           text("In Ensemble B the two bass drums, BasSteal and BasBanjari, keep the beat, so the jidor has no "
                "pads on this page. You can still play its deg and dung strokes on the pages of Ensemble A and "
                "Ensemble C.", 310, 126, 430, 120, 16),
           text("Back key (Esc on a computer): back to the main menu.", 310, 250, 430, 44, 16, bold=True,
                color="#F4B135"),
           text("The big bass drum, struck in the middle with a padded mallet.", 24, 262, 248, 100, 16),
           text("Resting too: these page buttons do nothing here.", 290, 328, 490, 30, 16, align="center",
                color=LIGHT_DIM)])

# ---- Video section
video_imgs, video_names = named_row(200)
add("VideoIntro", "videos", "Video lessons", {"next": NEXT()},
    images=video_imgs,
    texts=[text("One lesson for each of the ten instruments: watch it being played and listen "
                "to its strokes.", 60, 70, 680, 110, 19),
           text("The bar over the video plays and pauses, seeks, sets the volume, goes full screen and turns "
                "captions on.", 60, 316, 680, 50, 16, color=LIGHT_DIM)] + video_names)
add("VideoMenu", "videos", "Pick a lesson", {
    **instrument_tiles(["BasSteal", "Jidor", "Icik", "BasBanjari", "Balasik", "Ketipung", "Tamborin", "Rebana",
                        "Marawis", "Tam"], top=70, bottom=388),
    "home": HOME(),
})
for inst in ["Balasik", "Ketipung", "BasBanjari", "BasSteal", "Jidor", "Marawis", "Tam", "Icik", "Tamborin", "Rebana"]:
    add(inst + "Video", "videos", inst + " lesson", {"back": BACK()}, video=rect(176, 66, 560, 315),
        images=[image(INST[inst], 20, 72, 140, 140)],
        texts=[text("Strokes", 16, 222, 150, 24, 16, bold=True, align="center", kind="label"),
               text(STROKES[inst], 16, 246, 150, 30, 16, align="center"),
               text("After the lesson, try the strokes yourself on the pads in Ensembles.", 196, 396, 584, 60, 16,
                    color=LIGHT_DIM)])

out = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "artwork", "screens.json")
with open(out, "w") as f:
    json.dump({"screens": screens}, f, indent=1, sort_keys=True, ensure_ascii=False)
    f.write("\n")
print("wrote", len(screens), "screens")
