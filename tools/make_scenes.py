#!/usr/bin/env python3
"""Writes the "Game" scene (assets/scenes/Game.json) and its small templates.

The layout is a portrait phone screen of 1080 x 1920 canvas units. The field (10 x 22 cells of
60 units) sits at the left above the on-screen controls; the preview queue, the hold slot and
the labels stand in the column to its right; the spawn rows above the field show dimmed.
Run from the repository root: python3 tools/make_scenes.py
"""
import json
import os

CELL = 60
LAND_CANVAS = (1920, 1080)  # the landscape layouts' canvas (below)
# The landscape pause screen's shade: its card covers a third of the wide canvas, and the game
# around it must read as stopped, numbers and all, not cut in two by the card's edge.
PAUSE_SHADE = [0, 0, 0, 0.5]
# Kept free above the portrait layout on a touch screen for the ad banner (60 high), clear of the
# field's spawn rows.
BANNER_ROOM = 90
CAMERA = (7.5, 10.0)  # world point at the canvas centre (menu)
# The game's: high enough that a piece spawned in the dimmed rows (its cells up to row 27) shows
# whole, low enough that row 0 stays above the on-screen controls.
GAME_CAMERA = (7.5, 11.5)


def canvas_to_world(x, y):
    return (GAME_CAMERA[0] + (x - 540) / CELL, GAME_CAMERA[1] + (y - 960) / CELL)


def ui(name, x, y, w, h, *components, children=None, active=True, id=None, order=0):
    # On-screen element names are one word, so input scripts can name them. A negative order
    # draws the element under the world's pictures (a background box).
    name = name.replace(" ", "")
    rect = {"type": "UiRect", "size": [w, h]}
    if order:
        rect["order"] = order
    e = {"name": name, "position": [x, y], "components": [rect] + list(components)}
    if children:
        e["children"] = children
    if not active:
        e["active"] = False
    if id:
        e["id"] = id
    return e


def label(text, size, color="#ffffff", align="center", bold=False):
    c = {"type": "Label", "text": text, "fontSize": size, "color": color, "align": align}
    if bold:
        c["bold"] = True
    return c


def image(sprite, color="#ffffff"):
    return {"type": "Image", "sprite": sprite, "color": color}


def button(target, type_, op):
    return {"type": "Button", "onClick": [{"target": target, "type": type_, "operation": op}]}


def icon_button(name, x, y, size, icon, target, type_, op, id=None, face="#2d5aa0"):
    return ui(name, x, y, size, size, image("sprites/button", face), button(target, type_, op),
              children=[ui(name + " Icon", 0, 0, size * 0.6, size * 0.6, image("icons/" + icon))], id=id)


def text_button(name, x, y, w, h, text, target, type_, op, icon=None):
    kids = [ui(name + " Text", 30 if icon else 0, 0, w - 40, h, label(text, 52, bold=True))]
    if icon:
        kids.append(ui(name + " Icon", -w / 2 + 60, 0, 70, 70, image("icons/" + icon)))
    return ui(name, x, y, w, h, image("sprites/button"), button(target, type_, op), children=kids)


def on_press(entity):
    """A game control: it acts as the finger goes down, not when it lifts."""
    for c in entity["components"]:
        if c["type"] == "Button":
            c["actsOnPress"] = True
    return entity


def held_arrow(entity):
    """A move arrow: acts on press, and repeats while held as the arrow keys do."""
    on_press(entity)["components"].append({"type": "HeldRepeat"})
    return entity


def with_id(entity, id):
    entity["id"] = id
    return entity


def focus_group(owner, first, back, layer, marker_name, space_clicks=True):
    """Lets the keyboard and pad steer the buttons under `owner`: adds the group and its marker,
    the frame shown over the focused button (drawn above everything else)."""
    marker = ui(marker_name, 0, 0, 100, 100, image("sprites/focus"), active=False, id=marker_name, order=5)
    group = {"type": "FocusGroup", "first": first, "back": back, "marker": "@" + marker_name, "layer": layer}
    if not space_clicks:
        group["spaceClicks"] = False
    owner.setdefault("components", []).append(group)
    owner.setdefault("children", []).append(marker)
    return owner


def settings_entities():
    """The menu's settings: its button, the settings panel and the key-binding panel (hidden),
    and the object whose SettingsPanel runs them."""
    st = "@Settings"
    sm = "@SoundManager"
    kb = "@keysPanel"
    # At the bottom beside the switches: the top of a phone's screen is the banner's.
    opener = with_id(text_button("Settings Button", 200, 190, 300, 160, "Settings", st, "SettingsPanel", "Open"),
                     "settingsButton")

    def setting_row(name, y, caption, down_op, up_op, value_id):
        return [ui(name + " Caption", -225, y, 430, 90, label(caption, 42, align="left")),
                text_button(name + " Down", 75, y, 160, 160, "-", st, "SettingsPanel", down_op),
                ui(name + " Value", 235, y, 150, 90, label("", 40, bold=True), id=value_id),
                text_button(name + " Up", 395, y, 160, 160, "+", st, "SettingsPanel", up_op)]

    def sheet(name, extra, children, id):
        # A full-screen shade keeps the menu behind from showing through the panel's card.
        shade = {"type": "Image", "sprite": None, "color": "#0b0f1af0"}
        card = ui(name + " Card", 0, 0, 1000, 1800, image("sprites/panel"))
        return ui(name, 540, 960, 1080, 1920, shade, *extra, children=[card] + children, active=False, id=id)

    def switch(name, y, target, type_, op, text_id, id=None):
        return ui(name, 0, y, 820, 160, image("sprites/button"), button(target, type_, op),
                  children=[ui(name + " Text", 0, 0, 780, 100, label("", 48, bold=True), id=text_id)], id=id)

    panel = sheet("Settings Panel", [], [
        ui("Settings Title", 0, 790, 900, 120, label("SETTINGS", 96, bold=True)),
        switch("Settings Music", 600, sm, "SoundManager", "ToggleMusic", "settingsMusicText", id="settingsMusic"),
        switch("Settings Fx", 420, sm, "SoundManager", "ToggleFx", "settingsFxText"),
        ui("Repeat Caption", 0, 280, 900, 60, label("KEY REPEAT (keys, pad, arrow buttons)", 38, "#9fb4d8")),
        *setting_row("Repeat Delay", 160, "First repeat after", "DelayDown", "DelayUp", "repeatDelayText"),
        *setting_row("Repeat Interval", -20, "Then every", "IntervalDown", "IntervalUp", "repeatIntervalText"),
        switch("Settings Ghost", -200, st, "SettingsPanel", "ToggleGhost", "settingsGhostText"),
        text_button("Settings Keys", 0, -380, 820, 160, "Keys...", st, "SettingsPanel", "OpenKeys"),
        switch("Settings Vibration", -560, st, "SettingsPanel", "ToggleVibration", "settingsVibrateText"),
        with_id(text_button("Settings Back", 0, -740, 620, 160, "Back", st, "SettingsPanel", "Close"), "settingsBack"),
    ], "settingsPanel")
    focus_group(panel, "@settingsMusic", "@settingsBack", 1, "Settings Focus")
    keys = sheet("Keys Panel", [{"type": "KeyBindings", "rowWidth": 900}], [
        ui("Keys Title", 0, 790, 900, 120, label("KEYS", 96, bold=True)),
        ui("Keys Hint", 0, 700, 900, 60, label("Enter, then the new key or pad button", 38, "#9fb4d8")),
        text_button("Keys Reset", 0, -520, 620, 160, "Reset keys", kb, "KeyBindings", "ResetKeys"),
        with_id(text_button("Keys Back", 0, -700, 620, 160, "Back", st, "SettingsPanel", "CloseKeys"), "keysBack"),
    ], "keysPanel")
    focus_group(keys, None, "@keysBack", 2, "Keys Focus")
    owner = {"name": "Settings", "id": "Settings", "components": [{
        "type": "SettingsPanel", "panel": "@settingsPanel", "keysPanel": "@keysPanel",
        "musicText": "@settingsMusicText", "fxText": "@settingsFxText", "delayText": "@repeatDelayText",
        "intervalText": "@repeatIntervalText", "ghostText": "@settingsGhostText",
        "vibrateText": "@settingsVibrateText"}]}
    return [opener, panel, keys], owner


def fader(start, target, delay, seconds):
    return {"type": "ScreenFader", "startAlpha": start, "targetAlpha": target, "delay": delay, "timeToFade": seconds}


def cell_sprite(name, at, kind, id=None):
    e = {"name": name, "position": list(at), "components": [
        {"type": "SpriteRenderer", "sprite": "sprites/cell_" + kind, "order": 10}, {"type": "Body"},
        {"type": "BoxCollider"}]}
    if id:
        e["id"] = id
    return e


def menu_scene():
    bc = "@ButtonController"
    sm = "@SoundManager"
    canvas = {"name": "Canvas", "children": [
        ui("Title", 540, 1560, 1000, 220, label("cellfall", 170, "#ffd34d", bold=True), fader(0, 1, 0.2, 1.0)),
        ui("Subtitle", 540, 1420, 1000, 80, label("one cell walks, the rows fall", 46, "#9fb4d8"),
           fader(0, 1, 0.8, 1.0)),
        with_id(text_button("Play Button", 540, 780, 620, 170, "Play", bc, "ButtonController", "PlayButton", "play"),
                "playButton"),
        text_button("Rate Button", 540, 590, 620, 160, "Rate", bc, "ButtonController", "RateButton", "rate"),
        text_button("How To Play Button", 540, 990, 620, 160, "How to play", "@LessonButton", "LessonButton", "HowToPlay",
                    "rotate"),
        ui("Music Button", 330, 390, 300, 160, image("sprites/button"), button(sm, "SoundManager", "ToggleMusic"), children=[
            ui("Music Icon", -80, 0, 100, 100, image("icons/music_on"),
               {"type": "IconToggle", "iconTrue": "icons/music_on", "iconFalse": "icons/music_off"}, id="musicIcon"),
            ui("Music Label", 45, 0, 190, 80, label("MUSIC", 44, bold=True), id="musiclabel")]),
        ui("Fx Button", 750, 390, 300, 160, image("sprites/button"), button(sm, "SoundManager", "ToggleFx"), children=[
            ui("Fx Icon", -80, 0, 100, 100, image("icons/fx_on"),
               {"type": "IconToggle", "iconTrue": "icons/fx_on", "iconFalse": "icons/fx_off"}, id="fxIcon"),
            ui("Fx Label", 45, 0, 190, 80, label("SOUND", 44, bold=True), id="fxlabel")]),
        ui("Loading", 540, 960, 700, 120, label("Loading...", 70, bold=True), active=False, id="Loading"),
        icon_button("Feedback Button", 880, 190, 160, "feedback", "@Analytics", "AnalyticsControl", "Feedback"),
        # Empty unless the best score and the switches cannot be kept (no data folder, say).
        ui("Store Notice", 540, 65, 1040, 60, label("", 38, "#ff9b7a"), {"type": "StoreNotice"}),
    ]}
    settings_ui, settings_owner = settings_entities()
    canvas["children"] += settings_ui
    # Space stays the menu's ray-test key (PointerScript); Enter and pad A press buttons here.
    focus_group(canvas, "@playButton", None, 0, "Menu Focus", space_clicks=False)
    entities = [
        {"name": "Main Camera", "tag": "MainCamera", "position": [CAMERA[0], CAMERA[1], -10],
         "components": [{"type": "Camera", "pixelsPerUnit": CELL, "background": "#0b0f1a"}]},
        {"name": "Demo Piece", "position": [7.5, 14.5, 0], "children": [
            cell_sprite("rt1", (0, 0), "ShapeL"), cell_sprite("rt2", (0, 1), "ShapeL"),
            cell_sprite("rt3", (1, 1), "ShapeL"), cell_sprite("rt", (2, 1), "ShapeT")]},
        # Beside the demo piece, clear of the title and the tagline whichever way it turns.
        {"name": "Star", "position": [1.0, 14.5, 0], "scale": 2.0,
         "components": [{"type": "SpriteRenderer", "sprite": "sprites/star", "order": 5},
                        {"type": "StarRotate", "speed": 12}, {"type": "PointerScript", "rtobj": "@rt1"}]},
        {"name": "ButtonController", "id": "ButtonController", "components": [
            {"type": "AudioSource", "volume": 0.8},
            {"type": "ButtonController", "Loading": "@Loading", "rturn": "sounds/rturn",
             "musiclabel": "@musiclabel", "fxlabel": "@fxlabel"}]},
        {"name": "Music", "id": "Music", "components": [{"type": "AudioSource", "loop": True, "volume": 0.7}]},
        {"name": "SoundManager", "id": "SoundManager", "components": [{"type": "SoundManager", "musicSource": "@Music",
            "musicClips": ["sounds/music0", "sounds/music1"], "musicIconToggle": "@musicIcon", "fxIconToggle": "@fxIcon"}]},
        # The ad object: the banner and rewarded components mark it to survive scene loads, and
        # the copy made when the menu loads again destroys itself.
        # At most one interstitial each three minutes of game time (and none as the first game
        # starts, which the component itself sees to).
        {"name": "Ads", "components": [{"type": "AdsControl"}, {"type": "BannerControl"},
                                       {"type": "InterstitialVideoControl", "adShowDuration": 180},
                                       {"type": "RewardedVideoControl"}]},
        # Apart from the ad object, so that every start of the menu asks for a banner.
        {"name": "Banner Request", "components": [{"type": "Showbanner"}]},
        {"name": "Analytics", "id": "Analytics", "components": [{"type": "AnalyticsControl"}]},
        {"name": "LessonButton", "id": "LessonButton", "components": [{"type": "LessonButton"}]},
        settings_owner,
        canvas,
    ]
    return {"entities": entities}


def effect(name, color, count=24, duration=0.6, spread=1.5, size=0.35, extent=(0, 0), at=(0, 0, -2)):
    return {"name": name, "id": name, "position": list(at), "components": [{"type": "ParticlePlayer"}],
            "children": [{"name": name + " Burst", "components": [
                {"type": "ParticleEffect", "color": color, "count": count, "duration": duration,
                 "spread": spread, "size": size, "extent": list(extent)}]}]}


def game_scene(reduced=False):
    gc = "@GameController"
    sounds = {k: "sounds/" + k for k in ["clearRowSound", "moveSound", "rotateSound", "movedownSound", "dropSound",
                                         "gameOverSound", "errorSound", "holdSound", "bestscoreSound",
                                         "gameOverVocalClip", "levelUpVocalClip"]}
    # Indices 0-4 serve level 1 (and 5), 0-10 level 2, 13-27 level 3, 13-19 level 4 (the
    # five-cell pieces), 0-11 level 6, 0-8 level 7, 0-13 from level 8 on. ShapeA is left out:
    # only the reduced rotation has rows for it, so in this scene it could never reshape.
    all_shapes = ["ShapeI", "ShapeO", "ShapeT", "ShapeL", "ShapeJ",
                  "ShapeS", "ShapeZ", "ShapeI", "ShapeT", "ShapeR", "ShapeH",
                  "ShapeI1", "ShapeO", "ShapeL",
                  "ShapeF", "ShapeU", "ShapeY", "ShapeW", "ShapeRRRR", "ShapeI9",
                  "ShapeJ", "ShapeS", "ShapeZ", "ShapeI", "ShapeT", "ShapeO", "ShapeH", "ShapeR"]
    if reduced:
        # The reduced rotation's nine kinds, ShapeA among them.
        nine = ["ShapeL", "ShapeI", "ShapeT", "ShapeZ", "ShapeS", "ShapeJ", "ShapeA", "ShapeF", "ShapeU"]
        all_shapes = (nine * 4)[:28]
    kinds = sorted(set(all_shapes))
    ids = {k: ("Reduced" + k if reduced and k in ("ShapeL", "ShapeZ") else k) for k in kinds}
    q = [canvas_to_world(870, y) for y in (1530, 1350, 1170)]
    hold = canvas_to_world(870, 900)
    side = 870
    hud = [
        ui("Next Caption", side, 1680, 380, 60, label("NEXT", 44, "#9fb4d8", bold=True)),
        ui("Queue Box", side, 1350, 380, 540, image("sprites/panel"), order=-1),
        ui("Hold Caption", side, 1060, 380, 60, label("HOLD", 44, "#9fb4d8", bold=True)),
        ui("Hold Box", side, 900, 380, 260, image("sprites/panel"), order=-1),
        ui("Score Caption", side, 720, 380, 50, label("SCORE", 38, "#9fb4d8")),
        ui("Score Label", side, 665, 380, 70, label("00000", 60, bold=True), id="scoreText"),
        ui("Best Caption", side, 595, 380, 50, label("BEST", 38, "#9fb4d8")),
        ui("Best Label", side, 545, 380, 60, label("0", 52), id="hscoreText"),
        ui("Level Caption", side - 95, 470, 190, 50, label("LEVEL", 34, "#9fb4d8")),
        ui("Level Label", side - 95, 420, 190, 60, label("1", 56, bold=True), id="levelText"),
        ui("Lines Caption", side + 95, 470, 190, 50, label("LINES", 34, "#9fb4d8")),
        ui("Lines Label", side + 95, 420, 190, 60, label("3", 56, bold=True), id="linesText"),
        # What a rewarded video granted, or that it granted nothing; shown for a few seconds.
        ui("Reward Label", 360, 1500, 640, 90, label("", 44, "#ffd34d", bold=True), active=False, id="rewardText"),
        ui("Diagnostic 1", 540, 1870, 1000, 40, label("", 30, "#ffff00"), id="diag1"),
        ui("Diagnostic 2", 540, 1830, 1000, 40, label("", 30, "#ffff00"), id="diag2"),
    ]
    controls = [
        held_arrow(icon_button("Left Button", 100, 150, 170, "left", gc, "GameController", "MoveLeft", id="leftPanel")),
        held_arrow(icon_button("Right Button", 295, 150, 170, "right", gc, "GameController", "MoveRight", id="rightPanel")),
        ui("Drop Button", 510, 150, 220, 170, image("sprites/button", "#a05a2d"), {"type": "JoyButton"},
           children=[ui("Drop Button Icon", 0, 0, 110, 110, image("icons/drop"))], id="downPanel"),
        on_press(icon_button("Rotate Button", 740, 150, 180, "rotate", gc, "GameController", "Turn", id="rotatePanel",
                             face="#2d8a5a")),
        on_press(icon_button("Hold Button", 960, 150, 170, "hold", gc, "GameController", "Hold", face="#6a3da0")),
        icon_button("Pause Button", 990, 1830, 160, "pause", gc, "GameController", "TogglePause"),
    ]
    # No fader on the pause panel: faders run on game time, which stands still while paused.
    # The card is a child of its own, so that the landscape layout's shade (which only that layout
    # shows) can lie between the game and the card.
    pause_shade = ui("Pause Shade", 0, 0, LAND_CANVAS[0], LAND_CANVAS[1], {"type": "Image", "color": PAUSE_SHADE},
                     id="pauseShade")
    pause_panel = ui("Pause Panel", 540, 960, 760, 900, children=[
        pause_shade,
        ui("Pause Card", 0, 0, 760, 900, image("sprites/panel")),
        ui("Pause Title", 0, 320, 700, 120, label("PAUSED", 96, bold=True)),
        with_id(text_button("Continue Button", 0, 100, 560, 170, "Continue", gc, "GameController", "TogglePause", "play"),
                "continueButton"),
        text_button("Restart Button", 0, -90, 560, 170, "Restart", gc, "GameController", "Restart", "restart"),
        text_button("Home Button", 0, -280, 560, 170, "Home", gc, "GameController", "HomeButton", "home"),
    ], id="pausePanel", active=False)
    # Space is the fast drop in play: a player still pressing it when the game pauses or ends must
    # not resume or restart by accident, so here Enter and pad A press buttons.
    focus_group(pause_panel, "@continueButton", "@continueButton", 1, "Pause Focus", space_clicks=False)
    over_card = ui("Game Over Card", 0, 0, 820, 1420, image("sprites/panel"), fader(0, 1, 0, 0.5), children=[
        ui("Game Over Title", 0, 600, 760, 130, label("GAME OVER", 100, "#ff7a5c", bold=True)),
        ui("Final Score Caption", 0, 490, 760, 60, label("SCORE", 44, "#9fb4d8")),
        ui("Final Score", 0, 420, 760, 100, label("00000", 90, bold=True), id="scoreText1"),
        ui("Final Best Caption", 0, 330, 760, 60, label("BEST", 44, "#9fb4d8")),
        ui("Final Best", 0, 270, 760, 80, label("0", 70), id="hscoreText1"),
        ui("New Best Badge", 290, 430, 170, 170, image("sprites/badge_best"), id="cupbest"),
        with_id(text_button("Again Button", 0, 130, 600, 170, "Play again", gc, "GameController", "Restart", "restart"),
                "againButton"),
        # A watched video lets the next game carry on this one's score, level and pace.
        text_button("Again Video Button", 0, -60, 600, 170, "Keep your score", gc, "GameController", "RestartReward", "video"),
        with_id(text_button("Over Home Button", 0, -250, 600, 170, "Home", gc, "GameController", "HomeButton", "home"),
                "overHomeButton"),
        text_button("Rate Button", 0, -440, 600, 170, "Rate", gc, "GameController", "RateButton", "rate"),
    ])
    # The panel covers the whole canvas with a dim shade that takes every press outside the
    # card, so the controls under it (hold, pause, ...) are out of reach once the game is over.
    over_panel = ui("Game Over Panel", 540, 960, 1080, 1920, {"type": "Image", "color": [0, 0, 0, 0.5]},
                    {"type": "Button"}, children=[over_card], id="gameOverPanel", active=False)
    focus_group(over_panel, "@againButton", "@overHomeButton", 2, "Over Focus", space_clicks=False)
    # The first game's lesson, over the top rows of the field: a piece walks only below row 20,
    # so the walk itself stays in sight. Faintly see-through, so a piece passing under it shows.
    # The Lesson component shows one prompt at a time. Under the pause and game-over panels.
    # One set of prompts per hand: the lesson shows the one the player last played with.
    prompts = {
        "keys": ["1/4  MOVE THE PIECE\nLeft / Right or A / D",
                 "2/4  WALK THE RINGED CELL\nUp or W:\nit steps onto the outline",
                 "3/4  DROP IT\nhold Space, or press Down",
                 "4/4  KEEP ONE ASIDE\nC or Shift:\nit waits under HOLD"],
        "touch": ["1/4  MOVE THE PIECE\nswipe left or right,\nor tap the arrow buttons",
                  "2/4  WALK THE RINGED CELL\ntap the round arrow:\nit steps onto the outline",
                  "3/4  DROP IT\nhold the double arrow,\nor swipe down",
                  "4/4  KEEP ONE ASIDE\ntap the tray button:\nit waits under HOLD"],
        "pad": ["1/4  MOVE THE PIECE\nthe d-pad or the left stick",
                "2/4  WALK THE RINGED CELL\nA: it steps onto the outline",
                "3/4  DROP IT\nhold B, or d-pad down",
                "4/4  KEEP ONE ASIDE\nX: it waits under HOLD"],
    }
    prefix = {"keys": "", "touch": "Touch ", "pad": "Pad "}
    lesson_panel = ui("Lesson Panel", 360, 1600, 620, 340, {"type": "Image", "sprite": "sprites/panel",
                                                             "color": [1, 1, 1, 0.85]}, children=[
        ui("Lesson %sStep %d" % (prefix[kind], i + 1), 0, 70, 580, 170, label(text, 38), active=False,
           id="lesson%sStep%d" % (prefix[kind].strip(), i + 1))
        for kind, texts in prompts.items() for i, text in enumerate(texts)] + [
        text_button("Lesson Skip Button", 0, -80, 240, 160, "Skip", "@Lesson", "Lesson", "Skip")],
        active=False, id="lessonPanel")
    canvas = {"name": "Canvas", "children": hud + controls + [lesson_panel, pause_panel, over_panel]}

    entities = [
        {"name": "Main Camera", "tag": "MainCamera", "position": [GAME_CAMERA[0], GAME_CAMERA[1], -10],
         "components": [{"type": "Camera", "pixelsPerUnit": CELL, "background": "#0b0f1a"}]},
        {"name": "Spawn Area", "position": [4.5, 25.5, 1], "scale": 1,
         "components": [{"type": "SpriteRenderer", "sprite": "sprites/cell_empty", "color": [0.3, 0.35, 0.5, 0.25], "order": -1}],
         "about": "a dim backdrop behind the spawn rows"},
        {"name": "Board", "id": "Board", "components": [{"type": "Board", "width": 10, "height": 30, "header": 8,
                                                           "emptySprite": "@EmptyCell",
                                                           "rowGlowFx": ["@Glow0", "@Glow1", "@Glow2", "@Glow3"]}]},
        effect("Glow0", "#fff6a0", count=40, extent=(10, 0), spread=0.8),
        effect("Glow1", "#a0f0ff", count=40, extent=(10, 0), spread=0.8),
        effect("Glow2", "#ffb0f0", count=40, extent=(10, 0), spread=0.8),
        effect("Glow3", "#b0ffb0", count=40, extent=(10, 0), spread=0.8),
        effect("SpawnFx", "#ffffff", count=16, duration=0.4, spread=1.2, at=(4, 25, -2)),
        effect("LevelUpFx", "#ffd040", count=60, duration=1.0, spread=4, at=(4.5, 11, -2), extent=(8, 4)),
        effect("GameOverFx", "#ff5030", count=80, duration=1.2, spread=5, at=(4.5, 11, -2), extent=(10, 10)),
        {"name": "Spawner", "tag": "Spawner", "position": [4, 25, 0],
         "components": [{"type": "Spawner", "allShapes": ["@" + ids[k] for k in all_shapes],
                         "queuedXforms": ["@Queue0", "@Queue1", "@Queue2"], "spawnFx": "@SpawnFx"}]},
        {"name": "Queue0", "tag": "Spawner1", "position": [q[0][0], q[0][1], 0]},
        {"name": "Queue1", "tag": "Spawner2", "position": [q[1][0], q[1][1], 0]},
        {"name": "Queue2", "position": [q[2][0], q[2][1], 0]},
        {"name": "HoldSlot", "position": [hold[0], hold[1], 0]},
        {"name": "Holder", "components": [{"type": "Holder", "holderXform": "@HoldSlot"}]},
        # Faint enough that every kind keeps 3:1 against any ghost (tools/make_sprites.py checks).
        {"name": "Ghost", "components": [{"type": "Ghost", "color": [1, 1, 1, 0.15]}]},
        # The walking cell and its next place; the component moves and hides the two pictures.
        {"name": "Walk Mark", "id": "WalkMark", "position": [0, 0, -0.5], "active": False,
         "components": [{"type": "SpriteRenderer", "sprite": "sprites/walk_mark", "color": [1, 1, 1, 0.9], "order": 20}]},
        {"name": "Walk Next", "id": "WalkNext", "position": [0, 0, -0.5], "active": False,
         "components": [{"type": "SpriteRenderer", "sprite": "sprites/walk_next", "color": [1, 1, 1, 0.55], "order": 20}]},
        {"name": "ScoreManager", "components": [{"type": "ScoreManager", "linesText": "@linesText",
                                                  "levelText": "@levelText", "scoreText": "@scoreText",
                                                  "hscoreText": "@hscoreText", "scoreText1": "@scoreText1",
                                                  "hscoreText1": "@hscoreText1", "levelUpFx": "@LevelUpFx"}]},
        {"name": "Music", "id": "Music", "components": [{"type": "AudioSource", "loop": True, "volume": 0.7}]},
        {"name": "SoundManager", "components": [dict({"type": "SoundManager", "musicSource": "@Music",
                                                       "musicClips": ["sounds/music0", "sounds/music1"],
                                                       "vocalClips": ["sounds/vocal0", "sounds/vocal1", "sounds/vocal2", "sounds/vocal3"]},
                                                      **sounds)]},
        {"name": "TouchController", "components": [{"type": "TouchController", "diagnosticText1": "@diag1",
                                                     "diagnosticText2": "@diag2", "useDiagnostic": False}]},
        {"name": "GameController", "id": "GameController", "tag": "GameController",
         "components": [{"type": "GameController", "pausePanel": "@pausePanel", "gameOverPanel": "@gameOverPanel",
                         "gameOverFx": "@GameOverFx", "downPanel": "@downPanel", "rightPanel": "@rightPanel",
                         "leftPanel": "@leftPanel", "rotatePanel": "@rotatePanel", "cupbest": "@cupbest",
                         "rewardText": "@rewardText"}]},
        {"name": "Banner Request", "components": [{"type": "Showbanner"}]},
        {"name": "Analytics", "components": [{"type": "AnalyticsControl"}]},
        # Whenever the falling piece would pass under the card, it moves to the field's lower half
        # (or back up).
        {"name": "Lesson", "id": "Lesson", "components": [{"type": "Lesson", "panel": "@lessonPanel",
                                                          "steps": ["@lessonStep%d" % i for i in range(1, 5)],
                                                          "touchSteps": ["@lessonTouchStep%d" % i for i in range(1, 5)],
                                                          "padSteps": ["@lessonPadStep%d" % i for i in range(1, 5)],
                                                          "dodge": [0, -860]}]},
        canvas,
    ]
    order = {"Spawner": -100, "GameController": 0}
    if not reduced:
        # The preview tries the main table's steps, which the reduced scene does not take.
        entities.append({"name": "Walk Preview", "components": [{"type": "WalkPreview", "mark": "@WalkMark",
                                                                 "next": "@WalkNext"}]})
    if reduced:
        # The reduced twin serves every rotation request: it runs before the cells' own Blocks,
        # which then find the step lock set.
        entities.append({"name": "Reduced Rotation", "components": [{"type": "Block1"}]})
        order["Block1"] = -50
    files = ["pieces/reduced/%s.json" % k if ids[k] != k else "pieces/%s.json" % k for k in kinds]
    return {
        "executionOrder": order,
        "templates": ["pieces/EmptyCell.json"] + files,
        "entities": entities,
    }


# ---- The landscape layouts: a desktop or tablet screen wider than tall. The field stands at full
# height in the middle with larger cells, NEXT and HOLD on its right (where the world's preview and
# hold slots are, which no layout moves), score, best, level and lines on its left. Only the
# camera and on-screen elements move; each entry names one object and what changes on it.

LAND_CELL = 38
LAND_CAMERA = (4.5, 13.0)  # the field's middle column; rows -1 to 27 in view


def land_world_to_canvas(x, y):
    return (LAND_CANVAS[0] / 2 + (x - LAND_CAMERA[0]) * LAND_CELL, LAND_CANVAS[1] / 2 + (y - LAND_CAMERA[1]) * LAND_CELL)


# Objects that have an id are named by it, which stays when a name changes.
LAND_IDS = {"Left Button": "leftPanel", "Right Button": "rightPanel", "Drop Button": "downPanel",
            "Rotate Button": "rotatePanel", "Pause Panel": "pausePanel", "Game Over Panel": "gameOverPanel",
            "Score Label": "scoreText", "Best Label": "hscoreText", "Level Label": "levelText",
            "Lines Label": "linesText", "Diagnostic 1": "diag1", "Diagnostic 2": "diag2", "Loading": "Loading",
            "Lesson Panel": "lessonPanel", "Reward Label": "rewardText", "Settings Button": "settingsButton",
            "Settings Panel": "settingsPanel", "Keys Panel": "keysPanel", "Pause Shade": "pauseShade"}


def moved(name, x, y, size=None, scale=None):
    o = {"object": "@" + LAND_IDS.get(name, name.replace(" ", "")), "position": [round(x, 2), round(y, 2)]}
    if size:
        o["size"] = [round(size[0], 2), round(size[1], 2)]
    if scale:
        o["scale"] = scale
    return o


def camera_at(x, y, cell):
    return {"object": "@Main Camera", "position": [x, y, -10], "pixelsPerUnit": cell}


def game_landscape():
    qx, qy = land_world_to_canvas(*canvas_to_world(870, 1350))
    hx, hy = land_world_to_canvas(*canvas_to_world(870, 900))
    k = LAND_CELL / CELL
    left = 560
    objects = [
        camera_at(LAND_CAMERA[0], LAND_CAMERA[1], LAND_CELL),
        moved("Queue Box", qx, qy, (380 * k, 540 * k)),
        moved("Next Caption", qx, qy + 540 * k / 2 + 40, (300, 60)),
        moved("Hold Box", hx, hy, (380 * k, 260 * k)),
        # Below its box: above it the preview box leaves no room at this cell size.
        moved("Hold Caption", hx, hy - 260 * k / 2 - 35, (300, 60)),
        moved("Score Caption", left, 700), moved("Score Label", left, 645),
        moved("Best Caption", left, 575), moved("Best Label", left, 525),
        moved("Level Caption", left - 95, 450), moved("Level Label", left - 95, 400),
        moved("Lines Caption", left + 95, 450), moved("Lines Label", left + 95, 400),
        moved("Diagnostic 1", 960, 1050), moved("Diagnostic 2", 960, 1010),
        moved("Left Button", 110, 110), moved("Right Button", 310, 110),
        moved("Drop Button", 1400, 110), moved("Rotate Button", 1620, 115), moved("Hold Button", 1820, 110),
        moved("Pause Button", 1835, 995),
        # Right of the middle and up a little, clear of the banner under the numbers and of the
        # drop button; its shade still covers all.
        moved("Pause Panel", 1100, 600), moved("Pause Shade", -140, -60),
        # The game-over shade covers the whole canvas; its card is taller than the screen, so it
        # is shrunk as a whole, buttons and all.
        moved("Game Over Panel", 960, 540, (LAND_CANVAS[0], LAND_CANVAS[1])),
        # The game-over card is too tall for the screen: wide instead, its buttons in two columns.
        moved("Game Over Card", 0, 0, (1320, 1000)),
        moved("Game Over Title", 0, 400), moved("Final Score Caption", -320, 290), moved("Final Score", -320, 215),
        moved("Final Best Caption", 320, 290), moved("Final Best", 320, 215), moved("New Best Badge", 560, 330),
        moved("Again Button", -320, -30), moved("Again Video Button", 320, -30),
        moved("Over Home Button", -320, -220), moved("Rate Button", 320, -220),
        # The first game's lesson above the numbers, clear of the field; the reward line under them.
        moved("Lesson Panel", 470, 905, scale=0.95),
        moved("Reward Label", 560, 790, (520, 90)),
    ]
    touch = ["@" + LAND_IDS.get(n, n.replace(" ", "")) for n in
             ("Left Button", "Right Button", "Drop Button", "Rotate Button", "Hold Button")]
    # The portrait column's bottom is the field's here, so the banner goes under the numbers:
    # between the left and right touch buttons' side and the field, below the reward line.
    # Under the numbers, high enough above the arrow buttons that a thumb on them never reaches
    # the ad, and clear of the field.
    banner = {"position": [560, 350], "size": [400, 100]}
    anchors = [anchor(n, "bottom left") for n in ("Left Button", "Right Button")] + [
        anchor(n, "bottom right") for n in ("Drop Button", "Rotate Button", "Hold Button")] + [
        anchor("Pause Button", "top right"), anchor("Game Over Panel", "fill"), anchor("Pause Shade", "fill")]
    return {"canvas": list(LAND_CANVAS), "objects": objects, "touchOnly": touch, "landscapeOnly": ["@pauseShade"],
            "bannerArea": banner, "anchors": anchors}


def game_portrait():
    anchors = [anchor(n, "bottom") for n in ("Left Button", "Right Button", "Drop Button", "Rotate Button", "Hold Button")]
    anchors += [anchor("Pause Button", "top right"), anchor("Diagnostic 1", "top"), anchor("Diagnostic 2", "top"),
                anchor("Game Over Panel", "fill")]
    return {"anchors": anchors, "bannerRoom": BANNER_ROOM}


def menu_portrait():
    anchors = [anchor(n, "bottom") for n in ("Settings Button", "Feedback Button", "Store Notice")]
    anchors += [anchor(n, "fill") for n in ("Settings Panel", "Keys Panel")]
    return {"anchors": anchors, "bannerRoom": BANNER_ROOM}


def menu_landscape():
    objects = [
        # The demo piece and its star show at the left of the buttons.
        camera_at(15.0, 14.0, CELL),
        moved("Title", 960, 940), moved("Subtitle", 960, 840),
        moved("Play Button", 960, 690), moved("How To Play Button", 960, 515), moved("Rate Button", 960, 340),
        moved("Music Button", 790, 170), moved("Fx Button", 1130, 170),
        moved("Loading", 960, 540), moved("Feedback Button", 1835, 995),
        moved("Settings Button", 170, 995),
        # Under the music and sound switches, which its line would run across where the phone has it.
        moved("Store Notice", 960, 40),
    ]
    # The settings sheet in two columns on a wide card, so that its rows keep a thumb's size: the
    # switches on the left, the key repeat timing on the right.
    objects += [moved("Settings Panel", 960, 540, LAND_CANVAS), moved("Settings Panel Card", 0, 0, (1840, 1000)),
                moved("Settings Title", 0, 450)]
    objects += [moved(name, -440, y, (760, 160)) for name, y in
                (("Settings Music", 290), ("Settings Fx", 120), ("Settings Ghost", -50), ("Settings Keys", -220))]
    # The vibration switch under the repeat timing, far from the banner in the bottom left corner.
    objects += [moved("Repeat Caption", 440, 300, (860, 60)), moved("Settings Vibration", 440, -190, (760, 160)),
                moved("Settings Back", 440, -380)]
    for row, y in (("Repeat Delay", 170), ("Repeat Interval", -10)):
        objects += [moved(row + " Caption", 195, y), moved(row + " Down", 495, y), moved(row + " Value", 655, y),
                    moved(row + " Up", 815, y)]
    # The keys sheet (a shade over the canvas with a tall card) shrinks as a whole to the screen's
    # height; its shade grows to cover the wide canvas still.
    k = 0.58
    objects.append(moved("Keys Panel", 960, 540, (LAND_CANVAS[0] / k, LAND_CANVAS[1] / k), scale=k))
    anchors = [anchor("Settings Button", "top left"), anchor("Feedback Button", "top right")]
    anchors += [anchor(n, "fill") for n in ("Settings Panel", "Keys Panel")]
    # In the bottom left corner, below the demo piece and well away from the switches.
    banner = {"position": [250, 60], "size": [480, 100]}
    return {"canvas": list(LAND_CANVAS), "objects": objects, "anchors": anchors, "bannerArea": banner,
            "bannerSide": "bottom left"}


def anchor(name, to):
    return {"object": "@" + LAND_IDS.get(name, name.replace(" ", "")), "to": to}


def with_layouts(scene, portrait, landscape):
    scene["portrait"] = portrait
    scene["landscape"] = landscape
    return scene


def main():
    os.makedirs("assets/pieces", exist_ok=True)
    with open("assets/pieces/EmptyCell.json", "w") as f:
        json.dump({"id": "EmptyCell", "entity": {"name": "EmptyCell", "components": [
            # The border is drawn as a line of its own, so every cell keeps it in a small window.
            {"type": "SpriteRenderer", "sprite": "sprites/cell_empty", "order": 0,
             "outline": "#2E3848", "outlineWidth": 0.02}]}}, f, indent=1)
        f.write("\n")
    with open("assets/scenes/Game.json", "w") as f:
        json.dump(with_layouts(game_scene(), game_portrait(), game_landscape()), f, indent=1)
        f.write("\n")
    with open("assets/scenes/Menu.json", "w") as f:
        json.dump(with_layouts(menu_scene(), menu_portrait(), menu_landscape()), f, indent=1)
        f.write("\n")
    # A scene for the reduced rotation: the game with its nine kinds and the reduced twin.
    with open("assets/scenes/Reduced.json", "w") as f:
        json.dump(with_layouts(game_scene(reduced=True), game_portrait(), game_landscape()), f, indent=1)
        f.write("\n")
    print("wrote assets/scenes/Game.json, Menu.json, Reduced.json and assets/pieces/EmptyCell.json")


if __name__ == "__main__":
    main()
