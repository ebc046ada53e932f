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
    opener = with_id(text_button("Settings Button", 170, 1835, 300, 100, "Settings", st, "SettingsPanel", "Open"),
                     "settingsButton")

    def setting_row(name, y, caption, down_op, up_op, value_id):
        return [ui(name + " Caption", -225, y, 430, 90, label(caption, 42, align="left")),
                text_button(name + " Down", 75, y, 120, 100, "-", st, "SettingsPanel", down_op),
                ui(name + " Value", 225, y, 170, 90, label("", 40, bold=True), id=value_id),
                text_button(name + " Up", 375, y, 120, 100, "+", st, "SettingsPanel", up_op)]

    def sheet(name, extra, children, id):
        # A full-screen shade keeps the menu behind from showing through the panel's card.
        shade = {"type": "Image", "sprite": None, "color": "#0b0f1af0"}
        card = ui(name + " Card", 0, 0, 960, 1560, image("sprites/panel"))
        return ui(name, 540, 960, 1080, 1920, shade, *extra, children=[card] + children, active=False, id=id)

    def switch(name, y, target, type_, op, text_id, id=None):
        return ui(name, 0, y, 820, 110, image("sprites/button"), button(target, type_, op),
                  children=[ui(name + " Text", 0, 0, 780, 100, label("", 48, bold=True), id=text_id)], id=id)

    panel = sheet("Settings Panel", [], [
        ui("Settings Title", 0, 660, 900, 120, label("SETTINGS", 96, bold=True)),
        switch("Settings Music", 490, sm, "SoundManager", "ToggleMusic", "settingsMusicText", id="settingsMusic"),
        switch("Settings Fx", 350, sm, "SoundManager", "ToggleFx", "settingsFxText"),
        ui("Repeat Caption", 0, 225, 900, 60, label("KEY REPEAT (keyboard and pad)", 38, "#9fb4d8")),
        *setting_row("Repeat Delay", 135, "First repeat after", "DelayDown", "DelayUp", "repeatDelayText"),
        *setting_row("Repeat Interval", 15, "Then every", "IntervalDown", "IntervalUp", "repeatIntervalText"),
        switch("Settings Ghost", -135, st, "SettingsPanel", "ToggleGhost", "settingsGhostText"),
        text_button("Settings Keys", 0, -275, 820, 110, "Keys...", st, "SettingsPanel", "OpenKeys"),
        switch("Settings Vibration", -415, st, "SettingsPanel", "ToggleVibration", "settingsVibrateText"),
        with_id(text_button("Settings Back", 0, -640, 620, 120, "Back", st, "SettingsPanel", "Close"), "settingsBack"),
    ], "settingsPanel")
    focus_group(panel, "@settingsMusic", "@settingsBack", 1, "Settings Focus")
    keys = sheet("Keys Panel", [{"type": "KeyBindings", "rowWidth": 900}], [
        ui("Keys Title", 0, 660, 900, 120, label("KEYS", 96, bold=True)),
        ui("Keys Hint", 0, 575, 900, 60, label("Enter, then the new key; + adds one more", 36, "#9fb4d8")),
        text_button("Keys Reset", 0, -510, 620, 110, "Reset keys", kb, "KeyBindings", "ResetKeys"),
        with_id(text_button("Keys Back", 0, -640, 620, 120, "Back", st, "SettingsPanel", "CloseKeys"), "keysBack"),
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


def feedback_button():
    # The event goes to analytics, and the player is thanked on screen.
    b = icon_button("Feedback Button", 990, 1830, 110, "feedback", "@Analytics", "AnalyticsControl", "Feedback")
    clicks = next(c for c in b["components"] if c["type"] == "Button")["onClick"]
    clicks.append({"target": "@menuNote", "type": "TimedNote", "operation": "Show"})
    return b


def menu_scene():
    bc = "@ButtonController"
    sm = "@SoundManager"
    canvas = {"name": "Canvas", "children": [
        ui("Title", 540, 1560, 1000, 220, label("cellfall", 170, "#ffd34d", bold=True), fader(0, 1, 0.2, 1.0)),
        ui("Subtitle", 540, 1420, 1000, 80, label("one cell walks, the rows fall", 46, "#9fb4d8"),
           fader(0, 1, 0.8, 1.0)),
        with_id(text_button("Play Button", 540, 780, 620, 170, "Play", bc, "ButtonController", "PlayButton", "play"),
                "playButton"),
        text_button("Rate Button", 540, 590, 620, 140, "Rate", bc, "ButtonController", "RateButton", "rate"),
        text_button("How To Play Button", 540, 990, 620, 130, "How to play", "@LessonButton", "LessonButton", "HowToPlay",
                    "rotate"),
        ui("Music Button", 330, 390, 300, 150, image("sprites/button"), button(sm, "SoundManager", "ToggleMusic"), children=[
            ui("Music Icon", -80, 0, 100, 100, image("icons/music_on"),
               {"type": "IconToggle", "iconTrue": "icons/music_on", "iconFalse": "icons/music_off"}, id="musicIcon"),
            ui("Music Label", 45, 0, 190, 80, label("MUSIC", 44, bold=True), id="musiclabel")]),
        ui("Fx Button", 750, 390, 300, 150, image("sprites/button"), button(sm, "SoundManager", "ToggleFx"), children=[
            ui("Fx Icon", -80, 0, 100, 100, image("icons/fx_on"),
               {"type": "IconToggle", "iconTrue": "icons/fx_on", "iconFalse": "icons/fx_off"}, id="fxIcon"),
            ui("Fx Label", 45, 0, 190, 80, label("SOUND", 44, bold=True), id="fxlabel")]),
        ui("Loading", 540, 960, 700, 120, label("Loading...", 70, bold=True), active=False, id="Loading"),
        feedback_button(),
        # A thank-you for the feedback, or where to rate: a line for a few seconds, empty otherwise.
        ui("Menu Note", 540, 160, 1000, 60, label("", 32, "#ffd34d", bold=True),
           {"type": "TimedNote", "text": "Thank you for your feedback!"}, id="menuNote"),
        # Empty unless the best score and the switches cannot be kept (no data folder, say).
        ui("Store Notice", 540, 250, 1040, 60, label("", 30, "#ff9b7a"), {"type": "StoreNotice"}),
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
             "musiclabel": "@musiclabel", "fxlabel": "@fxlabel", "rateNote": "@menuNote"}]},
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
        # Counts down: the lines still to clear before the next level.
        ui("Lines Caption", side + 95, 470, 190, 50, label("LINES TO GO", 28, "#9fb4d8")),
        ui("Lines Label", side + 95, 420, 190, 60, label("3", 56, bold=True), id="linesText"),
        # What a rewarded video granted, or that it granted nothing; shown for a few seconds.
        # On a plate of its own, so no falling piece shows through the words.
        ui("Reward Label", 360, 1500, 640, 90, image("sprites/panel"), label("", 44, "#ffd34d", bold=True), active=False,
           id="rewardText"),
        # Why a walk request was refused, once a game; over the field's top rows, for a few seconds.
        ui("Walk Hint", 360, 1250, 620, 70, image("sprites/panel"), label("", 34, "#ffffff", bold=True), active=False,
           id="walkHint"),
        ui("Diagnostic 1", 540, 1870, 1000, 40, label("", 30, "#ffff00"), id="diag1"),
        ui("Diagnostic 2", 540, 1830, 1000, 40, label("", 30, "#ffff00"), id="diag2"),
    ]
    controls = [
        icon_button("Left Button", 100, 150, 170, "left", gc, "GameController", "MoveLeft", id="leftPanel"),
        icon_button("Right Button", 295, 150, 170, "right", gc, "GameController", "MoveRight", id="rightPanel"),
        ui("Drop Button", 510, 150, 220, 170, image("sprites/button", "#a05a2d"), {"type": "JoyButton"},
           children=[ui("Drop Button Icon", 0, 0, 110, 110, image("icons/drop"))], id="downPanel"),
        icon_button("Rotate Button", 740, 150, 180, "rotate", gc, "GameController", "Turn", id="rotatePanel",
                    face="#2d8a5a"),
        icon_button("Hold Button", 960, 150, 150, "hold", gc, "GameController", "Hold", face="#6a3da0"),
        icon_button("Pause Button", 1010, 1860, 100, "pause", gc, "GameController", "TogglePause"),
    ]
    # No fader on the pause panel: faders run on game time, which stands still while paused.
    # The card is a child of its own, so that the landscape layout's shade (which only that layout
    # shows) can lie between the game and the card.
    pause_shade = ui("Pause Shade", 0, 0, LAND_CANVAS[0], LAND_CANVAS[1], {"type": "Image", "color": PAUSE_SHADE},
                     id="pauseShade")
    pause_panel = ui("Pause Panel", 540, 960, 760, 820, children=[
        pause_shade,
        ui("Pause Card", 0, 0, 760, 820, image("sprites/panel")),
        ui("Pause Title", 0, 290, 700, 120, label("PAUSED", 96, bold=True)),
        with_id(text_button("Continue Button", 0, 110, 560, 140, "Continue", gc, "GameController", "TogglePause", "play"),
                "continueButton"),
        text_button("Restart Button", 0, -60, 560, 140, "Restart", gc, "GameController", "Restart", "restart"),
        text_button("Home Button", 0, -230, 560, 140, "Home", gc, "GameController", "HomeButton", "home"),
    ], id="pausePanel", active=False)
    # Space is the fast drop in play: a player still pressing it when the game pauses or ends must
    # not resume or restart by accident, so here Enter and pad A press buttons.
    focus_group(pause_panel, "@continueButton", "@continueButton", 1, "Pause Focus", space_clicks=False)
    over_card = ui("Game Over Card", 0, 0, 820, 1180, image("sprites/panel"), fader(0, 1, 0, 0.5), children=[
        ui("Game Over Title", 0, 470, 760, 130, label("GAME OVER", 100, "#ff7a5c", bold=True)),
        ui("Final Score Caption", 0, 360, 760, 60, label("SCORE", 44, "#9fb4d8")),
        ui("Final Score", 0, 290, 760, 100, label("00000", 90, bold=True), id="scoreText1"),
        ui("Final Best Caption", 0, 200, 760, 60, label("BEST", 44, "#9fb4d8")),
        ui("Final Best", 0, 140, 760, 80, label("0", 70), id="hscoreText1"),
        ui("New Best Badge", 290, 300, 170, 170, image("sprites/badge_best"), id="cupbest"),
        with_id(text_button("Again Button", 0, 20, 600, 130, "Play again", gc, "GameController", "Restart", "restart"),
                "againButton"),
        # A watched video lets the next game carry on this one's score, level and pace.
        text_button("Again Video Button", 0, -130, 600, 130, "Keep your score", gc, "GameController", "RestartReward", "video"),
        with_id(text_button("Over Home Button", 0, -280, 600, 130, "Home", gc, "GameController", "HomeButton", "home"),
                "overHomeButton"),
        text_button("Rate Button", 0, -430, 600, 130, "Rate", gc, "GameController", "RateButton", "rate"),
        # Why "Keep your score" brought no new game (offline, or the video closed early).
        ui("Over Note", 0, -535, 760, 60, label("", 32, "#ffd34d", bold=True), active=False, id="overNote"),
    ])
    # The panel covers the whole canvas with a dim shade that takes every press outside the
    # card, so the controls under it (hold, pause, ...) are out of reach once the game is over.
    over_panel = ui("Game Over Panel", 540, 960, 1080, 1920, {"type": "Image", "color": [0, 0, 0, 0.5]},
                    {"type": "Button"}, children=[over_card], id="gameOverPanel", active=False)
    focus_group(over_panel, "@againButton", "@overHomeButton", 2, "Over Focus", space_clicks=False)
    # The first game's lesson, over the top rows of the field: a piece walks only below row 20,
    # so the walk itself stays in sight. Faintly see-through, so a piece passing under it shows.
    # The Lesson component shows one prompt at a time. Under the pause and game-over panels.
    # The last page tells what the moves do not show; it goes after a hard drop or a while.
    prompts = [("1/5  MOVE THE PIECE\nLeft / Right, A / D, a swipe\nor the arrow buttons", 36),
               ("2/5  WALK THE RINGED CELL\nUp / W or the round arrow:\nit steps onto the outline", 36),
               ("3/5  DROP IT\nhold Space or the double arrow,\nor press Down", 36),
               ("4/5  KEEP ONE ASIDE\nC / Shift or the tray button:\nit waits under HOLD", 36),
               ("5/5  HARD DROP, SCORE, LEVELS\nX or pad Y: the piece lands at once\nrows cleared together score more\n"
                "LINES TO GO at 0: next level, faster\nfrom level 3: five-cell pieces too", 26)]
    lesson_panel = ui("Lesson Panel", 360, 1590, 620, 250, {"type": "Image", "sprite": "sprites/panel",
                                                             "color": [1, 1, 1, 0.85]}, children=[
        # Five lines sit a little higher, clear of the Skip button.
        ui("Lesson Step %d" % (i + 1), 0, 30 if size >= 36 else 44, 580, 170, label(text, size), active=False,
           id="lessonStep%d" % (i + 1))
        for i, (text, size) in enumerate(prompts)] + [
        text_button("Lesson Skip Button", 0, -82, 200, 70, "Skip", "@Lesson", "Lesson", "Skip")],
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
        # The ghost's own cell picture (a faint face, bright corners) in place of the piece's cells:
        # every kind keeps 3:1 against it, its corners 1.5:1 against the empty cell
        # (tools/make_sprites.py checks).
        {"name": "Ghost", "components": [{"type": "Ghost", "color": [1, 1, 1, 1], "cellSprite": "sprites/ghost_cell"}]},
        # The walking cell and its next place; the component moves and hides the two pictures.
        {"name": "Walk Mark", "id": "WalkMark", "position": [0, 0, -0.5], "active": False,
         "components": [{"type": "SpriteRenderer", "sprite": "sprites/walk_mark", "color": [1, 1, 1, 0.9], "order": 20}]},
        {"name": "Walk Next", "id": "WalkNext", "position": [0, 0, -0.5], "active": False,
         "components": [{"type": "SpriteRenderer", "sprite": "sprites/walk_next", "color": [1, 1, 1, 0.55], "order": 20}]},
        {"name": "Walk Refused", "id": "WalkRefused", "position": [0, 0, -0.5], "active": False,
         "components": [{"type": "SpriteRenderer", "sprite": "sprites/walk_refused", "color": [1, 1, 1, 0.9], "order": 20}]},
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
                         "rewardText": "@rewardText", "overNote": "@overNote"}]},
        {"name": "Banner Request", "components": [{"type": "Showbanner"}]},
        {"name": "Analytics", "components": [{"type": "AnalyticsControl"}]},
        {"name": "Lesson", "id": "Lesson", "components": [{"type": "Lesson", "panel": "@lessonPanel",
                                                          "steps": ["@lessonStep%d" % i for i in range(1, len(prompts) + 1)]}]},
        canvas,
    ]
    order = {"Spawner": -100, "GameController": 0}
    if not reduced:
        # The preview tries the main table's steps, which the reduced scene does not take.
        entities.append({"name": "Walk Preview", "components": [{"type": "WalkPreview", "mark": "@WalkMark",
                                                                 "next": "@WalkNext", "refusedMark": "@WalkRefused",
                                                                 "hint": "@walkHint"}]})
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
            "Lesson Panel": "lessonPanel", "Reward Label": "rewardText", "Walk Hint": "walkHint", "Menu Note": "menuNote", "Settings Button": "settingsButton",
            "Settings Panel": "settingsPanel", "Keys Panel": "keysPanel"}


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
    # Round the preview's three slots with the same margin at both ends, so the box stays centred
    # on the middle one.
    queue_top = land_world_to_canvas(*canvas_to_world(870, 1530))[1] + 45
    queue_bottom = land_world_to_canvas(*canvas_to_world(870, 1170))[1] - 45
    hold_top = hy + 260 * k / 2
    objects = [
        camera_at(LAND_CAMERA[0], LAND_CAMERA[1], LAND_CELL),
        # The preview box ends a little under its last piece, which leaves room for HOLD's title
        # above its box, as NEXT's is above the preview's.
        moved("Queue Box", qx, queue_bottom + (queue_top - queue_bottom) / 2, (380 * k, queue_top - queue_bottom)),
        moved("Next Caption", qx, queue_top + 40, (300, 60)),
        moved("Hold Box", hx, hy, (380 * k, 260 * k)),
        moved("Hold Caption", hx, (queue_bottom + hold_top) / 2, (300, 40), scale=0.7),
        moved("Score Caption", left, 760), moved("Score Label", left, 705),
        moved("Best Caption", left, 635), moved("Best Label", left, 585),
        moved("Level Caption", left - 95, 510), moved("Level Label", left - 95, 460),
        moved("Lines Caption", left + 95, 510), moved("Lines Label", left + 95, 460),
        moved("Diagnostic 1", 960, 1050), moved("Diagnostic 2", 960, 1010),
        moved("Left Button", 110, 110), moved("Right Button", 310, 110),
        moved("Drop Button", 1400, 110), moved("Rotate Button", 1620, 115), moved("Hold Button", 1820, 110),
        moved("Pause Button", 1860, 1020),
        moved("Pause Panel", 960, 540),
        # The game-over shade covers the whole canvas; its card is taller than the screen, so it
        # is shrunk as a whole, buttons and all.
        moved("Game Over Panel", 960, 540, (LAND_CANVAS[0], LAND_CANVAS[1])),
        moved("Game Over Card", 0, 0, scale=0.88),
        # The first game's lesson above the numbers, clear of the field; the reward line under them.
        moved("Lesson Panel", 520, 930, scale=0.75),
        moved("Reward Label", 560, 330, (520, 90)),
        moved("Walk Hint", 960, 900, (620, 70)),
    ]
    touch = ["@" + LAND_IDS.get(n, n.replace(" ", "")) for n in
             ("Left Button", "Right Button", "Drop Button", "Rotate Button", "Hold Button")]
    # The portrait column's bottom is the field's here, so the banner goes under the numbers:
    # between the left and right touch buttons' side and the field, below the reward line.
    banner = {"position": [left, 140], "size": [320, 280]}
    return {"canvas": list(LAND_CANVAS), "objects": objects, "touchOnly": touch, "landscapeOnly": ["@pauseShade"],
            "bannerArea": banner}


def menu_landscape():
    objects = [
        # The demo piece and its star show at the left of the buttons.
        camera_at(15.0, 14.0, CELL),
        moved("Title", 960, 940), moved("Subtitle", 960, 840),
        moved("Play Button", 960, 690), moved("How To Play Button", 960, 535), moved("Rate Button", 960, 395),
        moved("Music Button", 790, 230), moved("Fx Button", 1130, 230),
        moved("Loading", 960, 540), moved("Feedback Button", 1860, 1020),
        moved("Settings Button", 170, 1020),
        # Under the music and sound switches, which its line would run across where the phone has it.
        moved("Store Notice", 960, 95),
        # Right of the buttons, clear of the banner along the bottom.
        moved("Menu Note", 1590, 540, (620, 50), scale=0.85),
    ]
    # The settings and keys sheets (a shade over the canvas with a tall card) shrink as a whole to
    # the screen's height; their shade grows to cover the wide canvas still.
    k = 0.66
    objects += [
        moved(name, 960, 540, (LAND_CANVAS[0] / k, LAND_CANVAS[1] / k), scale=k) for name in ("Settings Panel", "Keys Panel")
    ]
    return {"canvas": list(LAND_CANVAS), "objects": objects}



def with_landscape(scene, landscape):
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
        json.dump(with_landscape(game_scene(), game_landscape()), f, indent=1)
        f.write("\n")
    with open("assets/scenes/Menu.json", "w") as f:
        json.dump(with_landscape(menu_scene(), menu_landscape()), f, indent=1)
        f.write("\n")
    # A scene for the reduced rotation: the game with its nine kinds and the reduced twin.
    with open("assets/scenes/Reduced.json", "w") as f:
        json.dump(with_landscape(game_scene(reduced=True), game_landscape()), f, indent=1)
        f.write("\n")
    print("wrote assets/scenes/Game.json, Menu.json, Reduced.json and assets/pieces/EmptyCell.json")


if __name__ == "__main__":
    main()
