#!/usr/bin/env python3
"""Draws the small pictures of the simulator's own windows into resources/
(or the folder given as the argument): the phone-screen popups, the frames of
the frameless desktop windows, their buttons, drop-down lists, radio buttons
and progress bars, the main toolbar, and a few icons. Standard library only;
run it again after changing a colour and commit the PNGs."""

import math
import os
import struct
import sys
import zlib


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a), each 0..255."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)

    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n')
        out.write(chunk(b'IHDR', header))
        out.write(chunk(b'IDAT', zlib.compress(bytes(rows), 9)))
        out.write(chunk(b'IEND', b''))


def blend(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(len(a)))


def coverage(distance):
    """Anti-aliased coverage of a pixel at `distance` from a 1 px edge."""
    return max(0.0, min(1.0, 0.5 - distance))


def over(top, bottom):
    """Porter-Duff `over` of two (r, g, b, a) colours."""
    alpha = top[3] / 255 + bottom[3] / 255 * (1 - top[3] / 255)
    if alpha == 0:
        return (0, 0, 0, 0)
    mix = [(top[i] * top[3] + bottom[i] * bottom[3] * (1 - top[3] / 255)) / 255 / alpha for i in range(3)]
    return tuple(round(c) for c in mix) + (round(alpha * 255),)


def with_alpha(colour, share):
    return colour[:3] + (round(colour[3] * share) if len(colour) > 3 else round(255 * share),)


def rounded_box(x, y, width, height, radius):
    """Coverage of pixel (x, y) by a box of the given size with rounded corners."""
    px, py = x + 0.5, y + 0.5
    cx = min(max(px, radius), width - radius)
    cy = min(max(py, radius), height - radius)
    return coverage(math.hypot(px - cx, py - cy) - radius)


def vertical(top, bottom, height):
    """A top-to-bottom gradient: y -> colour."""
    return lambda y: blend(top, bottom, y / max(1, height - 1))


# --- Phone-screen popups -------------------------------------------------

def menu_bar(x, y):
    # A dark bar lit from the top, as the phone draws its soft-key row.
    return blend((86, 86, 92, 255), (12, 12, 16, 255), y / 23)


def close_glyph(cx, cy, radius, disc, cross):
    """A round close button centred on (cx, cy): (x, y) -> (r, g, b, a)."""
    def pixel(x, y):
        dx, dy = x + 0.5 - cx, y + 0.5 - cy
        inside = coverage(math.hypot(dx, dy) - radius)
        # Arms 2/19 of the radius thick, reaching 10/19 of it out.
        on_cross = coverage(min(abs(dx - dy), abs(dx + dy)) / math.sqrt(2) - radius * 2 / 19)
        on_cross *= coverage(max(abs(dx), abs(dy)) - radius * 10 / 19)
        colour = blend(disc, cross, on_cross)
        return colour[:3] + (round(255 * inside),)
    return pixel


def close_button(disc, cross):
    return close_glyph(10, 10, 9.5, disc, cross)


def upload_logo(x, y):
    # A page with an arrow pointing up out of it.
    page = 20 <= x < 80 and 30 <= y < 92
    arrow_head = y >= 8 and y < 40 and abs(x + 0.5 - 50) <= (y - 8) * 0.9
    arrow_shaft = 40 <= y < 70 and 42 <= x < 58
    if arrow_head or arrow_shaft:
        return (44, 150, 60, 255)
    if page:
        edge = x in (20, 79) or y in (30, 91)
        return (120, 120, 120, 255) if edge else (236, 236, 236, 255)
    return (0, 0, 0, 0)


# --- Frames of the frameless desktop windows -----------------------------
#
# A window is a title bar (the top 31 rows of a 53-row header whose lower rows
# continue the body), the body, and a 33-row footer. The style sheets give the
# body #2c2e2d with 5 px side borders of rgb(55, 58, 56); the frame pieces
# continue both so that the pieces and the body join without a seam.

BODY = (44, 46, 45, 255)
BORDER = (55, 58, 56, 255)
SIDE = 5
HEADER_HEIGHT = 53
BAR_HEIGHT = 31
FOOTER_HEIGHT = 33
CORNER = 6
# The bar is slightly see-through, the title's dark text and light shadow
# stay readable on it.
BAR = vertical((118, 122, 120, 244), (72, 75, 74, 244), BAR_HEIGHT)
BAR_LIGHT = (166, 170, 168, 244)
BAR_SHADE = (24, 26, 25, 255)
FOOTER = vertical((50, 53, 51, 255), (34, 36, 35, 255), FOOTER_HEIGHT)
FOOTER_LINE = (31, 33, 32, 255)
FOOTER_EDGE = (18, 19, 19, 255)
# Where the web inspector's close button sits in its 208-px right piece.
INSPECTOR_PIECE_WIDTH = 208
INSPECTOR_CLOSE_CENTRE = (194, 16)


def header_piece(width, left_edge, right_edge, overlay=None):
    """A slice of the header; the edges flagged get the rounded corner and border."""
    def pixel(x, y):
        if y == 0:
            colour = BAR_LIGHT
        elif y < BAR_HEIGHT - 1:
            colour = BAR(y)
        elif y == BAR_HEIGHT - 1:
            colour = BAR_SHADE
        elif (left_edge and x < SIDE) or (right_edge and x >= width - SIDE):
            colour = BORDER
        else:
            colour = BODY
        if overlay:
            colour = over(overlay(x, y), colour)
        box_x = x if left_edge else x + CORNER
        box_width = width + (0 if left_edge else CORNER) + (0 if right_edge else CORNER)
        return with_alpha(colour, rounded_box(box_x, y, box_width, HEADER_HEIGHT + CORNER, CORNER))
    return pixel


def footer_piece(width, left_edge, right_edge, overlay=None):
    """A slice of the footer, rounded at the bottom corners flagged."""
    def pixel(x, y):
        if (left_edge and x < SIDE) or (right_edge and x >= width - SIDE):
            colour = BORDER
        elif y == 0:
            colour = FOOTER_LINE
        else:
            colour = FOOTER(y)
        if y == FOOTER_HEIGHT - 1:
            colour = FOOTER_EDGE
        if overlay:
            colour = over(overlay(x, y), colour)
        box_x = x if left_edge else x + CORNER
        box_width = width + (0 if left_edge else CORNER) + (0 if right_edge else CORNER)
        return with_alpha(colour, rounded_box(box_x, y + CORNER, box_width, FOOTER_HEIGHT + CORNER, CORNER))
    return pixel


def window_side(on_left):
    # The inspector's 9-px sides: the border, then body colour up to the page.
    def pixel(x, y):
        outer = x < SIDE if on_left else x >= 9 - SIDE
        return BORDER if outer else BODY
    return pixel


def expander(x, y):
    # Three diagonal rows of raised dots, the usual size grip.
    def dot(cx, cy, colour):
        return with_alpha(colour, coverage(math.hypot(x + 0.5 - cx, y + 0.5 - cy) - 0.9))
    result = (0, 0, 0, 0)
    for cx, cy in ((10, 9), (7, 9), (4, 9), (10, 6), (7, 6), (10, 3)):
        result = over(dot(cx + 0.7, cy + 0.7, (15, 16, 16, 255)), result)
        result = over(dot(cx, cy, (150, 155, 153, 255)), result)
    return result


# --- Controls of the desktop windows --------------------------------------

BUTTON_HEIGHT = 34
BUTTON_NORMAL = vertical((84, 88, 86, 255), (40, 42, 41, 255), BUTTON_HEIGHT)
BUTTON_HOVER = vertical((104, 110, 108, 255), (50, 54, 53, 255), BUTTON_HEIGHT)
BUTTON_CLICK = vertical((30, 32, 31, 255), (64, 67, 66, 255), BUTTON_HEIGHT)
ACCENT = (0, 174, 222, 255)
ARROW = (183, 183, 183, 255)


def button_face(shade, light):
    # Stretched or tiled sideways by the style sheets, so every column is alike.
    def pixel(x, y):
        return light if y == 1 else shade(y)
    return pixel


def drop_down_face(x, y):
    # The button face with a groove on its left that parts it from the text.
    if x == 0:
        return (22, 23, 23, 255)
    if x == 1:
        return (98, 103, 101, 255)
    return BUTTON_NORMAL(y + 2)


def arrow(width, height, pointing_up):
    def pixel(x, y):
        row = (height - 1 - y) if pointing_up else y
        half = (width / 2) * (1 - (row + 0.5) / height)
        return with_alpha(ARROW, coverage(abs(x + 0.5 - width / 2) - half))
    return pixel


def radio_button(ring, fill, dot):
    def pixel(x, y):
        distance = math.hypot(x + 0.5 - 6.5, y + 0.5 - 6.5)
        colour = with_alpha(ring, coverage(distance - 6.0))
        colour = over(with_alpha(fill(y), coverage(distance - 4.9)), colour)
        if dot:
            colour = over(with_alpha(dot, coverage(distance - 2.6)), colour)
        return colour
    return pixel


def progress_chunk(x, y):
    return vertical((90, 210, 245, 255), (0, 128, 178, 255), 8)(y)


# --- Main toolbar ------------------------------------------------------------
#
# The toolbar's title bar is 28 rows; its body, drawn by the style sheet, starts
# below it. Its side pieces are 5 px wide, so their corners are that round.

TOOLBAR_HEIGHT = 103
TOOLBAR_BAR = 28
TOOLBAR_SIDE = 5


def toolbar_piece(width, left_edge, right_edge):
    bar = vertical(BAR(0), BAR(BAR_HEIGHT - 1), TOOLBAR_BAR)

    def pixel(x, y):
        if y == 0:
            colour = BAR_LIGHT
        elif y < TOOLBAR_BAR:
            colour = bar(y)
        else:
            colour = BORDER
        box_x = x if left_edge else x + TOOLBAR_SIDE
        box_width = width + (0 if left_edge else TOOLBAR_SIDE) + (0 if right_edge else TOOLBAR_SIDE)
        return with_alpha(colour, rounded_box(box_x, y, box_width, TOOLBAR_HEIGHT + TOOLBAR_SIDE, TOOLBAR_SIDE))
    return pixel


TASKBAR_HEIGHT = 70


def taskbar_face(top, bottom):
    shade = vertical(top, bottom, TASKBAR_HEIGHT)
    return lambda x, y: shade(y)


# --- Icons -----------------------------------------------------------------
#
# Icons are layers of shapes, each a test of whether a point lies inside it;
# every pixel is sampled 4 x 4 times for smooth edges.

GLYPH = (205, 210, 208, 255)
GLYPH_DARK = (40, 43, 42, 255)
SAMPLES = 4


def shapes(*layers):
    """layers: (colour, inside(px, py)) from the bottom up -> pixel(x, y)."""
    def pixel(x, y):
        result = (0, 0, 0, 0)
        for colour, inside in layers:
            hits = sum(inside(x + (i + 0.5) / SAMPLES, y + (j + 0.5) / SAMPLES)
                       for i in range(SAMPLES) for j in range(SAMPLES))
            if hits:
                result = over(with_alpha(colour, hits / SAMPLES ** 2), result)
        return result
    return pixel


def disc(cx, cy, radius):
    return lambda px, py: math.hypot(px - cx, py - cy) <= radius


def ring(cx, cy, radius, thickness, start=0, end=360):
    """A ring, or the part of it from angle `start` to `end` (degrees, clockwise from 3 o'clock)."""
    def inside(px, py):
        if abs(math.hypot(px - cx, py - cy) - radius) > thickness / 2:
            return False
        angle = math.degrees(math.atan2(py - cy, px - cx)) % 360
        return (angle - start) % 360 <= (end - start) % 360 or end - start >= 360
    return inside


def line(ax, ay, bx, by, thickness):
    def inside(px, py):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
        return math.hypot(px - ax - t * dx, py - ay - t * dy) <= thickness / 2
    return inside


def box(left, top, width, height, radius=0):
    def inside(px, py):
        cx = min(max(px, left + radius), left + width - radius)
        cy = min(max(py, top + radius), top + height - radius)
        return left <= px <= left + width and top <= py <= top + height and math.hypot(px - cx, py - cy) <= radius
    return inside


def polygon(*points):
    def inside(px, py):
        crossings = False
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
                crossings = not crossings
        return crossings
    return inside


def minus(first, second):
    return lambda px, py: first(px, py) and not second(px, py)


def window_button(glyph, disc_colour, glyph_colour):
    """A 20 px round title-bar button with a glyph on it, like the close button."""
    return shapes((disc_colour, disc(10, 10, 9.5)), (glyph_colour, glyph))


MINIMISE = box(5, 9, 10, 2.4, 1)
def either(*parts):
    return lambda px, py: any(part(px, py) for part in parts)


# A question mark: a hook, its stem and the dot.
HELP = either(ring(10, 7.8, 3.4, 2.4, 180, 90), line(10, 11.2, 10, 13, 2.4), disc(10, 15.6, 1.4))


def arrow_head(cx, cy, radius, degrees):
    """A head on the ring's end at `degrees`, pointing on clockwise."""
    turn = math.radians(degrees)
    x, y = cx + radius * math.cos(turn), cy + radius * math.sin(turn)
    ahead, out = (-math.sin(turn), math.cos(turn)), (math.cos(turn), math.sin(turn))
    return polygon((x + ahead[0] * 5, y + ahead[1] * 5),
                   (x + out[0] * 4.5 - ahead[0] * 0.5, y + out[1] * 4.5 - ahead[1] * 0.5),
                   (x - out[0] * 4.5 - ahead[0] * 0.5, y - out[1] * 4.5 - ahead[1] * 0.5))


def gear(cx, cy):
    def inside(px, py):
        distance = math.hypot(px - cx, py - cy)
        angle = math.degrees(math.atan2(py - cy, px - cx)) % 45
        return 4.5 <= distance <= (13 if 12 <= angle <= 33 else 10)
    return inside


def tilted(inside, cx, cy, degrees):
    turn = math.radians(degrees)

    def turned(px, py):
        dx, dy = px - cx, py - cy
        return inside(cx + dx * math.cos(turn) + dy * math.sin(turn), cy - dx * math.sin(turn) + dy * math.cos(turn))
    return turned


def keyboard_keys(px, py):
    row = [box(6 + 4 * i, 11, 2.6, 2.6) for i in range(6)] + [box(8 + 4 * i, 15, 2.6, 2.6) for i in range(5)]
    return any(key(px, py) for key in row) or box(9, 19.5, 14, 2.4)(px, py)


TOOLBAR_ICONS = {
    'i_reload.png': shapes((GLYPH, ring(16, 16, 9, 3.4, 300, 240)), (GLYPH, arrow_head(16, 16, 9, 240))),
    'i_location.png': shapes((ACCENT, either(disc(16, 12, 8), polygon((9.2, 16), (22.8, 16), (16, 29)))),
                             (GLYPH, disc(16, 12, 3.2))),
    'i_keyboard.png': shapes((GLYPH, box(3, 8, 26, 17, 3)), (GLYPH_DARK, box(4.5, 9.5, 23, 14, 2)),
                             (GLYPH, keyboard_keys)),
    'i_tools.png': shapes((GLYPH, gear(16, 16))),
    'i_events.png': shapes((ACCENT, polygon((19, 2), (7, 18), (15, 18), (12, 30), (25, 13), (17, 13), (21, 2)))),
    'i_properties.png': shapes((GLYPH, ring(13, 13, 8, 3)), (ACCENT, disc(13, 13, 5.4)),
                               (GLYPH, line(19, 19, 27, 27, 4.5))),
    'i_accelometer.png': shapes((GLYPH, tilted(box(10, 4, 12, 24, 2.5), 16, 16, 20)),
                                (ACCENT, tilted(box(12, 7, 8, 15), 16, 16, 20)),
                                (GLYPH, ring(16, 16, 14, 1.8, 200, 240)),
                                (GLYPH, ring(16, 16, 14, 1.8, 20, 60))),
}



def local_preview(x, y):
    # A desktop screen on its stand: the app runs from this computer.
    px, py = x + 0.5, y + 0.5
    screen = rounded_box(x - 2, y - 3, 20, 14, 2)
    glass = rounded_box(x - 4, y - 5, 16, 10, 1)
    colour = with_alpha((200, 205, 203, 255), screen)
    colour = over(with_alpha((0, 140, 190, 255), glass), colour)
    stand = 10.5 <= px <= 13.5 and 17 <= py <= 20
    foot = 7 <= px <= 17 and 20 <= py <= 21.5
    if stand or foot:
        colour = over((200, 205, 203, 255), colour)
    return colour


def cloud_preview(x, y):
    # A cloud: the app is fetched from a server.
    px, py = x + 0.5, y + 0.5
    inside = max(coverage(math.hypot(px - 9, py - 13) - 5),
                 coverage(math.hypot(px - 14, py - 10) - 6),
                 coverage(math.hypot(px - 18.5, py - 14) - 4),
                 rounded_box(x - 4, y - 13, 16, 6, 3))
    edge = 1 - max(coverage(math.hypot(px - 9, py - 13) - 4),
                   coverage(math.hypot(px - 14, py - 10) - 5),
                   coverage(math.hypot(px - 18.5, py - 14) - 3),
                   rounded_box(x - 5, y - 14, 14, 4, 2))
    return with_alpha(blend((236, 240, 242, 255), (0, 140, 190, 255), edge), inside)


FOLDER = shapes((GLYPH, polygon((1, 3), (6, 3), (7.5, 5), (15, 5), (15, 14), (1, 14))),
                (GLYPH_DARK, box(2, 6.5, 12, 6.5)),
                (GLYPH, polygon((3.5, 8), (16, 8), (13.5, 14), (1, 14))))

# The program's own icon: a phone whose screen glows in the accent colour.
APPLICATION = shapes((GLYPH_DARK, box(16, 4, 32, 56, 6)), (GLYPH, minus(box(16, 4, 32, 56, 6), box(18, 6, 28, 52, 5))),
                     (ACCENT, box(20, 12, 24, 36)), (GLYPH, ring(32, 53.5, 2.6, 1.4)), (GLYPH, box(28, 7.5, 8, 1.6, 0.8)))


def no_icon(x, y):
    return (0, 0, 0, 0)


def draw_frames(out):
    folder = os.path.join(out, 'Window-assets')

    def save(name, width, height, pixel):
        write_png(os.path.join(folder, name), width, height, pixel)

    save('top_left.png', 24, HEADER_HEIGHT, header_piece(24, True, False))
    save('top_middle.png', 8, HEADER_HEIGHT, header_piece(8, False, False))
    save('top_right.png', 24, HEADER_HEIGHT, header_piece(24, False, True))
    save('bot_left.png', INSPECTOR_PIECE_WIDTH, FOOTER_HEIGHT, footer_piece(INSPECTOR_PIECE_WIDTH, True, False))
    save('bot_middle.png', 8, FOOTER_HEIGHT, footer_piece(8, False, False))
    save('bot_right.png', 24, FOOTER_HEIGHT, footer_piece(24, False, True))
    save('bot_right_with_expand.png', 16, FOOTER_HEIGHT, footer_piece(16, False, True))
    save('window_left.png', 9, 8, window_side(True))
    save('window_right.png', 9, 8, window_side(False))
    save('expander_icon.png', 12, 11, expander)

    width = INSPECTOR_PIECE_WIDTH
    save('top_left_for_webinspector.png', width, HEADER_HEIGHT, header_piece(width, True, False))
    for suffix, disc, cross in (('', (150, 150, 150), (255, 255, 255)),
                                ('_hover', (200, 60, 50), (255, 255, 255)),
                                ('_clicked', (120, 30, 25), (220, 220, 220))):
        glyph = close_glyph(*INSPECTOR_CLOSE_CENTRE, 7.5, disc, cross)
        save('top_right_for_webinspector%s.png' % suffix, width, HEADER_HEIGHT,
             header_piece(width, False, True, glyph))


def draw_controls(out):
    def save(path, width, height, pixel):
        write_png(os.path.join(out, path), width, height, pixel)

    save('Button/Button_Normal.png', 16, BUTTON_HEIGHT, button_face(BUTTON_NORMAL, (120, 125, 123, 255)))
    save('Button/Button_Hover.png', 16, BUTTON_HEIGHT, button_face(BUTTON_HOVER, (150, 156, 154, 255)))
    save('Button/Button_Click.png', 16, BUTTON_HEIGHT, button_face(BUTTON_CLICK, (26, 28, 27, 255)))
    save('DropdownMenu/images/Combox-bg.png', 16, 30, lambda x, y: BUTTON_NORMAL(y + 2))
    save('DropdownMenu/images/Drop-Down-Bg.png', 30, 30, drop_down_face)
    save('DropdownMenu/images/Down-Arrow.png', 10, 6, arrow(10, 6, False))
    save('DropdownMenu/images/Up-Arrow.png', 10, 6, arrow(10, 6, True))

    sunken = vertical((26, 28, 27, 255), (70, 74, 72, 255), 13)
    lit = vertical((40, 43, 42, 255), (96, 101, 99, 255), 13)
    save('Radiobuttons/Inactive.png', 13, 13, radio_button((12, 13, 13, 255), sunken, None))
    save('Radiobuttons/Inactive-hover.png', 13, 13, radio_button(ACCENT, lit, None))
    save('Radiobuttons/Active.png', 13, 13, radio_button((12, 13, 13, 255), sunken, ACCENT))
    save('Radiobuttons/Clicked.png', 13, 13, radio_button(ACCENT, lit, (120, 225, 255, 255)))
    save('Progressbar/Progress_blue.png', 8, 8, progress_chunk)


def draw_toolbar(out):
    def save(path, width, height, pixel):
        write_png(os.path.join(out, path), width, height, pixel)

    save('Window-assets/Mini_Normal.png', 20, 20, window_button(MINIMISE, (150, 150, 150, 255), (255, 255, 255, 255)))
    save('Window-assets/Mini_Hover.png', 20, 20, window_button(MINIMISE, ACCENT, (255, 255, 255, 255)))
    save('Window-assets/Mini_Clicked.png', 20, 20, window_button(MINIMISE, (0, 110, 150, 255), (220, 220, 220, 255)))
    save('Toolbar/toolbar_help.png', 20, 20, window_button(HELP, (150, 150, 150, 255), (255, 255, 255, 255)))
    save('Toolbar/toolbar_top.png', 8, TOOLBAR_HEIGHT, toolbar_piece(8, False, False))
    save('Toolbar/toolbar_left.png', TOOLBAR_SIDE, TOOLBAR_HEIGHT, toolbar_piece(TOOLBAR_SIDE, True, False))
    save('Toolbar/toolbar_right.png', TOOLBAR_SIDE, TOOLBAR_HEIGHT, toolbar_piece(TOOLBAR_SIDE, False, True))
    save('Taskbar_Buttons/Taskbar_Normal.png', 8, TASKBAR_HEIGHT, taskbar_face((58, 62, 60, 255), (40, 43, 42, 255)))
    save('Taskbar_Buttons/Taskbar_Hover.png', 8, TASKBAR_HEIGHT, taskbar_face((78, 84, 82, 255), (46, 50, 49, 255)))
    save('Taskbar_Buttons/Taskbar_clicked.png', 8, TASKBAR_HEIGHT, taskbar_face((26, 28, 27, 255), (46, 49, 48, 255)))
    save('Taskbar_Buttons/Disabled_Mainbar_button.png', 8, TASKBAR_HEIGHT,
         taskbar_face((46, 48, 47, 255), (42, 44, 43, 255)))
    for name, pixel in TOOLBAR_ICONS.items():
        save('Toolbar/icons/' + name, 32, 32, pixel)
    save('Toolbar/icons/i_open_16x16.png', 16, 16, FOLDER)


def draw_icons(out):
    folder = os.path.join(out, 'icons')
    write_png(os.path.join(folder, 'Application-Icon.png'), 64, 64, APPLICATION)
    write_png(os.path.join(folder, 'local-preview-icon.png'), 24, 24, local_preview)
    write_png(os.path.join(folder, 'cloud-preview-icon.png'), 24, 24, cloud_preview)
    # The web inspector's window goes without an icon of its own.
    write_png(os.path.join(folder, 'i_noIcon.png'), 16, 16, no_icon)


def draw_popups(out):
    folder = os.path.join(out, 'Window-assets')
    write_png(os.path.join(folder, 'menu_bar_background.png'), 240, 24, menu_bar)
    write_png(os.path.join(folder, 'Close_Normal.png'), 20, 20, close_button((150, 150, 150), (255, 255, 255)))
    write_png(os.path.join(folder, 'Close_Hover.png'), 20, 20, close_button((200, 60, 50), (255, 255, 255)))
    write_png(os.path.join(folder, 'Close_Clicked.png'), 20, 20, close_button((120, 30, 25), (220, 220, 220)))
    write_png(os.path.join(folder, 'file_upload.png'), 100, 100, upload_logo)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), '..', '..', 'resources')
    draw_popups(out)
    draw_frames(out)
    draw_controls(out)
    draw_toolbar(out)
    draw_icons(out)


if __name__ == '__main__':
    main()
