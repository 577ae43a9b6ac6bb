#!/usr/bin/env python3
"""Writes assets/artwork/screens.json: the looks of every screen (texts,
pictures, and where each button sits and how it looks). The screen map in
app/screen_map.cpp says what the buttons do; a test keeps the two in step.
Run it after changing a layout here: python3 tools/artwork/make_screens.py"""

import json
import os

W, H = 800, 480
INST = {
    "Rebana": "inst_rebana", "Ketipung": "inst_ketipung", "Balasik": "inst_balasik",
    "Tamborin": "inst_tamborin", "Icik": "inst_icik", "Marawis": "inst_marawis", "Tam": "inst_tam",
    "Jidor": "inst_jidor", "BasSteal": "inst_bassteal", "BasBanjari": "inst_basbanjari",
}
screens = {}


def rect(x, y, w, h):
    return {"x": round(x, 2), "y": round(y, 2), "w": round(w, 2), "h": round(h, 2)}


def text(t, x, y, w, h, size=18, bold=False, align="left", color=None):
    d = {"text": t, **rect(x, y, w, h), "size": size, "bold": bold, "align": align}
    if color:
        d["color"] = color
    return d


def nav(label, icon, x, y=400, w=150, h=64):
    return {**rect(x, y, w, h), "label": label, "icon": icon, "style": "nav"}


BACK = lambda: nav("Back", "icon_back", 20)
HOME = lambda: nav("Home", "icon_home", 20)
NEXT = lambda: nav("Next", "icon_next", 630)


def grid(roles, top=80, bottom=384, labels=None, icons=None, left=40, right=760, max_cols=None, style="tile"):
    n = len(roles)
    cols = max_cols or (n if n <= 4 else 3 if n <= 6 else 4 if n <= 8 else 5)
    rows = (n + cols - 1) // cols
    gap = 16
    cw = (right - left - gap * (cols - 1)) / cols
    ch = min((bottom - top - gap * (rows - 1)) / rows, cw * 0.95)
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


def add(name, section, title="", buttons=None, texts=None, images=None, background=None, video=None):
    d = {"section": section, "background": background or "bg_" + section, "title": title,
         "texts": texts or [], "images": images or [], "buttons": buttons or {}}
    if video:
        d["video"] = video
    screens[name] = d


# ---- Shell
add("MainMenu", "shell", "", {
    **grid(["ensembles", "game", "info", "videos"], top=170, bottom=370,
           labels={"ensembles": "Ensembles", "game": "Rhythm game", "info": "About", "videos": "Lessons"},
           icons={"ensembles": "icon_ensembles", "game": "icon_game", "info": "icon_info", "videos": "icon_videos"}),
    "exit": nav("Exit", "icon_exit", 630),
}, images=[{"name": "logo", **rect(220, 30, 360, 120)}],
    texts=[text("Learn the instruments of the frame-drum ensemble", 40, 140, 720, 28, 18, align="center")])
add("ExitConfirm", "shell", "Leave Tabuh?", {
    "cancel": {**rect(180, 280, 200, 72), "label": "Stay", "icon": "icon_back", "style": "nav"},
    "quit": {**rect(420, 280, 200, 72), "label": "Leave", "icon": "icon_exit", "style": "primary"},
}, texts=[text("Nothing is saved, so you can come back any time and start where you like.",
               120, 150, 560, 80, 22, align="center")])

# ---- Game section
add("GameMenu", "game", "Rhythm game", {
    **grid(["Easy", "Medium", "Hard"], top=130, bottom=360,
           labels={"Easy": "Easy", "Medium": "Medium", "Hard": "Hard"},
           icons={"Easy": "icon_game", "Medium": "icon_game", "Hard": "icon_game"}),
    "home": HOME(),
}, texts=[text("Catch the falling notes on the beat. Move the catcher with your finger.", 60, 72, 680, 50, 18,
               align="center")])
tiers = {
    "EasyMenu": ("Easy", ["Rebana", "Ketipung", "Tamborin", "Icik", "Balasik", "Jidor"]),
    "MediumMenu": ("Medium", ["Rebana", "Tamborin", "Icik", "Marawis", "BasBanjari", "Tam", "BasSteal"]),
    "HardMenu": ("Hard", ["BasSteal", "Tam", "Balasik", "Rebana", "Tamborin", "Icik"]),
}
for name, (tier, roles) in tiers.items():
    add(name, "game", tier + ": pick an instrument", {**grid(roles, top=76, bottom=384), "back": BACK()})

choices = {
    "EasyRebanaChoice": ("Rebana", ["pattern 2", "pattern 1"]),
    "EasyKetipungChoice": ("Ketipung", ["pattern 2", "pattern 1"]),
    "MediumRebanaChoice": ("Rebana", ["pattern 1", "pattern 2"]),
    "HardRebanaChoice": ("Rebana", ["pattern 1", "pattern 2"]),
}
for name, (inst, roles) in choices.items():
    ordered = sorted(roles)
    add(name, "game", inst + ": pick a pattern", {
        **grid(ordered, top=120, bottom=360, labels={"pattern 1": "Pattern 1", "pattern 2": "Pattern 2"},
               icons={r: INST[inst] for r in roles}, left=160, right=640),
        "back": BACK(),
    }, texts=[text("Both patterns use the same two strokes; pattern 2 asks for a steadier hand.", 60, 72, 680, 40,
                   18, align="center")])
add("MediumMarawisChoice", "game", "Marawis: pick a pattern", {
    **grid(["pattern 1", "pattern 2"], top=90, bottom=380, labels={"pattern 1": "Pattern 1", "pattern 2": "Pattern 2"},
           icons={"pattern 1": "inst_marawis", "pattern 2": "inst_marawis"}, left=500, right=780, max_cols=1),
    "back": BACK(),
}, video=rect(20, 90, 464, 261),
    texts=[text("Watch the marawis lesson, then pick a pattern to play.", 20, 356, 464, 36, 16)])

level_ids = ["Easy_D_Rebana1", "Easy_D_Rebana2", "Easy_D_Ketipung1", "Easy_D_Ketipung2", "Easy_D_Tamborin",
             "Easy_D_Icik", "Easy_D_Balasik", "Easy_D_Jidor", "Medium_Rebana1", "Medium_Rebana2", "Medium_Marawis1",
             "Medium_Marawis2", "Medium_Tamborin", "Medium_Icik", "Medium_BasBanjari", "Medium_Tam1",
             "Medium_BasSteal", "Hard_Rebana1", "Hard_Rebana2", "Hard_BasSteal", "Hard_Tam1", "Hard_Balasik",
             "Hard_Tamborin", "Hard_Icik"]
for lid in level_ids:
    add(lid, "game", "", {}, background="bg_game")

# ---- Info section
add("InfoMenu", "info", "About the ensemble and the app", {
    **grid(["page 1", "page 2"], top=100, bottom=370, left=160, right=640,
           labels={"page 1": "The instruments", "page 2": "How to use Tabuh"},
           icons={"page 1": "inst_rebana", "page 2": "icon_info"}),
    "home": HOME(),
})
add("InfoPage1", "info", "The instruments", {"back": BACK()}, texts=[text(
    "A frame-drum ensemble mixes drums of many sizes. The rebana is a frame drum struck with the hand: a low "
    "'dung' in the centre and a sharp 'tak' at the rim. The ketipung answers with 'duk' and 'tung', the balasik "
    "with 'duk' and 'tak'. The tamborin and icik add jingles ('cik', and the shaken 'ser'), the marawis a high "
    "'tak', the tam a round 'tung'. The bass drums (jidor, BasSteal and BasBanjari) hold the pulse with 'deg' "
    "and 'dung'.", 60, 80, 680, 300, 19)])
add("InfoPage2", "info", "How to use Tabuh", {"back": BACK()}, texts=[text(
    "Ensembles: open a page, pick an instrument and tap its pads to hear each stroke. "
    "Rhythm game: pick a tier and an instrument, then slide your finger to catch the falling notes; every catch "
    "plays the stroke. Lessons: watch each instrument being played, with captions. "
    "The Back key (Escape or the mouse's back button on a computer) takes you back.", 60, 80, 680, 300, 19)])

# ---- Ensemble section
add("EnsembleIntro", "ensembles", "The ensembles", {"next": NEXT()}, texts=[text(
    "Frame-drum ensembles play together in layers: small drums and jingles keep a busy pattern while the "
    "bass drums mark the beat. Meet three ensembles and play every instrument's strokes.", 60, 90, 680, 200, 20)])
add("EnsembleMenu", "ensembles", "Pick an ensemble", {
    **grid(["page A", "page B", "page C"], top=100, bottom=370,
           labels={"page A": "Ensemble A", "page B": "Ensemble B", "page C": "Ensemble C"},
           icons={"page A": "inst_rebana", "page B": "inst_basbanjari", "page C": "inst_jidor"}),
    "home": HOME(),
})
pages = {
    "EnsemblePageA": ("Ensemble A", ["Balasik", "Jidor", "Ketipung", "Tamborin", "Icik", "Rebana"]),
    "EnsemblePageB": ("Ensemble B", ["BasSteal", "BasBanjari", "Balasik", "Tam", "fifth instrument", "Tamborin",
                                     "Icik", "Marawis"]),
    "EnsemblePageC": ("Ensemble C", ["Jidor", "Ketipung", "Rebana", "Tamborin", "Icik"]),
}
for name, (title, roles) in pages.items():
    b = grid(roles, top=72, bottom=384, labels={"fifth instrument": "Jidor"}, icons={"fifth instrument": "inst_jidor"})
    add(name, "ensembles", title, {**b, "back": BACK()})

STROKE_LABEL = {
    "Rebana_dung": "Dung", "Rebana_tak": "Tak", "Ketipung_Duk": "Duk", "Ketipung_Tung": "Tung",
    "Balasik_Duk": "Duk", "Balasik_Tak": "Tak", "Cik": "Cik", "Ser": "Ser", "Marawis_Tak": "Tak",
    "Tam_tung": "Tung", "BasSteal_Deg": "Deg", "Banjari_Deg": "Deg", "BasBanjari_Dung": "Dung",
}
JIDOR_LABEL = {"BasSteal_Deg": "Deg (steal)", "Banjari_Deg": "Deg (banjari)", "BasBanjari_Dung": "Dung"}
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


def page_buttons():
    return {"page A": nav("Page A", "", 290, w=150), "page B": nav("Page B", "", 450, w=150),
            "page C": nav("Page C", "", 610, w=170)}


for name, (inst, strokes) in pad_screens.items():
    labels = JIDOR_LABEL if inst == "Jidor" else STROKE_LABEL
    n = len(strokes)
    size = 170 if n <= 2 else 150
    gap = 24
    x0 = 300 + (480 - (n * size + gap * (n - 1))) / 2
    b = {s: {**rect(x0 + i * (size + gap), 150, size, size), "label": labels[s], "icon": "", "style": "pad"}
         for i, s in enumerate(strokes)}
    add(name, "ensembles", inst, {**b, **page_buttons()},
        images=[{"name": INST[inst], **rect(40, 100, 230, 230)}],
        texts=[text("Tap a drum head to play the stroke.", 300, 330, 480, 40, 16, align="center")])
add("InertPadsB", "ensembles", "Jidor", page_buttons(),
    images=[{"name": "inst_jidor", **rect(40, 100, 230, 230)}],
    texts=[text("This ensemble's jidor has no pads yet - sorry! You can play the jidor's strokes on "
                "Ensemble A or C. Press Back to return.", 300, 140, 460, 160, 20)])

# ---- Video section
add("VideoIntro", "videos", "Video lessons", {"next": NEXT()}, texts=[text(
    "Watch a teacher's lesson for every instrument: where each stroke is struck, how it sounds alone, and a "
    "short pattern played slowly, then at tempo. Tap the picture to show the controls.", 60, 90, 680, 200, 20)])
add("VideoMenu", "videos", "Pick a lesson", {
    **grid(["BasSteal", "Jidor", "Icik", "BasBanjari", "Balasik", "Ketipung", "Tamborin", "Rebana", "Marawis", "Tam"],
           top=70, bottom=388),
    "home": HOME(),
})
for inst in ["Balasik", "Ketipung", "BasBanjari", "BasSteal", "Jidor", "Marawis", "Tam", "Icik", "Tamborin", "Rebana"]:
    add(inst + "Video", "videos", inst + " lesson", {"back": BACK()}, video=rect(176, 66, 560, 315))

out = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "artwork", "screens.json")
with open(out, "w") as f:
    json.dump({"screens": screens}, f, indent=1, sort_keys=True)
    f.write("\n")
print("wrote", len(screens), "screens")
