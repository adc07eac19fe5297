#!/usr/bin/env python3
# Draws the program's pictures as SVG into the given folder:
#   python3 draw_pictures.py resources/pictures
# The SVG files are kept in the repository; run this after changing a drawing.
# Shared drawing parts for the strips (16x16 frames).
import os
import sys

DEFS = '''
<defs>
  <g id="page"><path d="M3.5 1.5h6l3 3v10h-9z" fill="#fff" stroke="#5a6b80"/><path d="M9.5 1.5v3h3" fill="#dde4ee" stroke="#5a6b80"/></g>
  <g id="pagelines"><use xlink:href="#page"/><path d="M5 7h6M5 9h6M5 11h4" stroke="#8da2bb"/></g>
  <g id="folder"><path d="M1.5 4.5v9h13v-8h-7l-1.5-1.5h-4z" fill="#f3c54d" stroke="#a67c12"/><path d="M1.5 6.5h13" stroke="#d9a52a"/></g>
  <g id="person"><circle cx="8" cy="5" r="3" fill="#f2c9a0" stroke="#8a5a33"/><path d="M2.5 15c0-4 2.5-5.5 5.5-5.5s5.5 1.5 5.5 5.5z" fill="#4a7fc1" stroke="#24508a"/></g>
  <g id="plus"><circle cx="12" cy="12" r="3.8" fill="#2e9e3e" stroke="#fff"/><path d="M12 9.8v4.4M9.8 12h4.4" stroke="#fff" stroke-width="1.5"/></g>
  <g id="cross"><circle cx="12" cy="12" r="3.8" fill="#d23b2f" stroke="#fff"/><path d="M10.4 10.4l3.2 3.2M13.6 10.4l-3.2 3.2" stroke="#fff" stroke-width="1.5"/></g>
  <g id="arrowr"><path d="M8 10.5h4v-2l3.5 3.5-3.5 3.5v-2h-4z" fill="#2f7bd6" stroke="#1b4f91" stroke-width=".8"/></g>
  <g id="arrowin"><path d="M8 10.5h4v-2l3.5 3.5-3.5 3.5v-2h-4z" fill="#2e9e3e" stroke="#1d6b28" stroke-width=".8"/></g>
  <g id="pencil"><path d="M6 14.5l1-3.5 6.5-6.5 2.5 2.5-6.5 6.5z" fill="#f0b43c" stroke="#7a5410" stroke-width=".9"/><path d="M6 14.5l1-3.5 2.5 2.5z" fill="#333"/></g>
  <g id="phone"><path d="M3 2.5c-1.5 1.5-1.5 4 1 7.5s6 5.5 7.5 4.5l1.5-1.5-3-3-1.5 1c-1-.5-3-2.5-3.5-3.5l1-1.5-3-3z" fill="#3b3f46" stroke="#17191c" stroke-width=".8"/></g>
  <g id="envelope"><rect x="1.5" y="3.5" width="13" height="9" fill="#fdf6e3" stroke="#8a6d3b"/><path d="M1.5 3.5l6.5 5.5 6.5-5.5" fill="none" stroke="#8a6d3b"/></g>
  <g id="globe"><circle cx="8" cy="8" r="6.5" fill="#6fb7ef" stroke="#1d5f9c"/><path d="M4 4.5c2 1 1 3 3 3.5s1 3 .5 4.5M9.5 2c-.5 2 1.5 2.5 3 2M10 9c1.5-.5 3 0 3.5 1.5" fill="none" stroke="#2e8b3d" stroke-width="1.4"/><path d="M1.5 8h13M8 1.5c-3 3.5-3 9.5 0 13M8 1.5c3 3.5 3 9.5 0 13" fill="none" stroke="#1d5f9c" stroke-width=".6"/></g>
  <g id="funnel"><path d="M1.5 2.5h13l-5 6v5l-3 1.5v-6.5z" fill="#7aa6d8" stroke="#2b5c94"/></g>
  <g id="lens"><circle cx="6.5" cy="6.5" r="4.5" fill="#d9eefb" stroke="#345"  stroke-width="1.4"/><path d="M10 10l4.5 4.5" stroke="#6b4b2a" stroke-width="2.4" stroke-linecap="round"/></g>
  <g id="clock"><circle cx="11.5" cy="11.5" r="4" fill="#fff" stroke="#7a4fa8"/><path d="M11.5 9v2.5h2" fill="none" stroke="#7a4fa8"/></g>
  <g id="calendar"><rect x="1.5" y="2.5" width="13" height="12" fill="#fff" stroke="#a33"/><rect x="1.5" y="2.5" width="13" height="3" fill="#d64545" stroke="#a33"/><path d="M4 1v3M12 1v3" stroke="#555" stroke-width="1.2"/><path d="M4 8h2M7 8h2M10 8h2M4 10.5h2M7 10.5h2M10 10.5h2M4 13h2M7 13h2" stroke="#888"/></g>
  <g id="printer"><rect x="4.5" y="1.5" width="7" height="5" fill="#fff" stroke="#555"/><rect x="1.5" y="6.5" width="13" height="5" rx="1" fill="#9aa3ad" stroke="#4a525b"/><rect x="4.5" y="9.5" width="7" height="5" fill="#fff" stroke="#555"/><circle cx="12.5" cy="8.5" r=".8" fill="#3c3"/></g>
  <g id="gear"><circle cx="8" cy="8" r="5" fill="#8c96a3" stroke="#3d444d"/><path d="M8 .8v3M8 12.2v3M.8 8h3M12.2 8h3M2.9 2.9l2.1 2.1M11 11l2.1 2.1M2.9 13.1L5 11M11 5l2.1-2.1" stroke="#3d444d" stroke-width="2.2"/><circle cx="8" cy="8" r="2" fill="#fff" stroke="#3d444d"/></g>
  <g id="disk"><path d="M1.5 1.5h11l2 2v11h-13z" fill="#3d5f99" stroke="#1e2f4d"/><rect x="4" y="1.5" width="7" height="4.5" fill="#e6e9ef"/><rect x="3.5" y="9" width="9" height="5.5" fill="#fff" stroke="#1e2f4d" stroke-width=".6"/><rect x="8.5" y="2.3" width="1.6" height="3" fill="#3d5f99"/></g>
  <g id="cycle"><path d="M3 7a5 5 0 0 1 9-2.5" fill="none" stroke="#2e9e3e" stroke-width="2"/><path d="M13.5 1.5v4.5h-4.5z" fill="#2e9e3e"/><path d="M13 9a5 5 0 0 1-9 2.5" fill="none" stroke="#2f7bd6" stroke-width="2"/><path d="M2.5 14.5v-4.5h4.5z" fill="#2f7bd6"/></g>
  <g id="clipboard"><rect x="2.5" y="2.5" width="11" height="12.5" rx="1" fill="#c8a06a" stroke="#6e4f22"/><rect x="4.5" y="4.5" width="7" height="9" fill="#fff"/><rect x="5.5" y="1" width="5" height="3" rx="1" fill="#9aa3ad" stroke="#4a525b"/></g>
  <g id="bell"><path d="M8 1.5c-3 0-4.5 2.5-4.5 5.5v3l-2 2h13l-2-2v-3c0-3-1.5-5.5-4.5-5.5z" fill="#f2c230" stroke="#8a6508"/><circle cx="8" cy="14" r="1.6" fill="#8a6508"/></g>
  <g id="round"><circle cx="8" cy="8" r="6.8" fill="#2f7bd6" stroke="#1b4f91"/></g>
</defs>
'''

def strip(frames, name, size=16):
    body = []
    for i, f in enumerate(frames):
        body.append('<g transform="translate(%d,0)">%s</g>' % (i * size, f))
    w = len(frames) * size
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<!-- %s: %d frames of %dx%d, frame i at x = %d*i -->\n'
            '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            'width="%d" height="%d" viewBox="0 0 %d %d">\n%s\n%s\n</svg>\n') % (
        name, len(frames), size, size, size, w, size, w, size, DEFS, '\n'.join(body))

def use(*ids):
    return ''.join('<use xlink:href="#%s"/>' % i for i in ids)

out = sys.argv[1]

def save(fname, frames, name, size=16):
    with open(os.path.join(out, fname), 'w') as f:
        f.write(strip(frames, name, size))

QMARK = '<path d="M5.6 6a2.4 2.4 0 1 1 3.6 2c-.9.6-1.2 1-1.2 2.2" fill="none" stroke="#fff" stroke-width="1.8"/><circle cx="8" cy="12.3" r="1.1" fill="#fff"/>'
INFO = '<circle cx="8" cy="4.6" r="1.2" fill="#fff"/><path d="M8 7v5.5" stroke="#fff" stroke-width="2"/>'

actions = [
    use('pagelines', 'plus'),                                    # new record
    use('pagelines', 'pencil'),                                  # edit record
    use('pagelines', 'cross'),                                   # delete record
    use('folder', 'plus'),                                       # add group
    use('folder', 'cross'),                                      # delete group
    use('pagelines', 'arrowr'),                                  # move record
    use('folder', 'arrowr'),                                     # move group
    use('phone'),                                                # dial
    use('envelope'),                                             # mail
    use('globe'),                                                # web
    use('funnel'),                                               # filter
    use('globe') + '<g transform="translate(5,5) scale(.7)">' + use('lens') + '</g>',  # global filter
    '<rect x="2.5" y="1.5" width="11" height="13" rx="1.5" fill="#d7dce2" stroke="#4a525b"/>' +
    ''.join('<rect x="%g" y="%g" width="2.2" height="2.2" fill="#3b3f46"/>' % (4 + 3 * c, 3.5 + 3 * r)
            for r in range(3) for c in range(3)) +
    '<rect x="7" y="12.5" width="2.2" height="1.6" fill="#3b3f46"/>',      # manual dial
    use('calendar'),                                             # nearest dates
    use('printer'),                                              # print
    '<g transform="translate(-2,-1)">' + use('page') + '</g><g transform="translate(2,1)">' + use('pagelines') + '</g>',  # copy
    '<g transform="translate(-2,-1)">' + use('page') + '</g><g transform="translate(1,0)">' + use('pagelines') + '</g>' + use('plus'),  # duplicate
    use('gear'),                                                 # parameters
    use('disk') + '<path d="M10 7v4h-2l3.5 4 3.5-4h-2v-4z" fill="#2e9e3e" stroke="#fff" stroke-width=".6"/>',   # create backup
    use('disk') + '<path d="M10 15v-4h-2l3.5-4 3.5 4h-2v4z" fill="#e08a1e" stroke="#fff" stroke-width=".6"/>',  # restore backup
    use('cycle'),                                                # synchronise
    '<g transform="translate(-2,0)">' + use('pagelines') + '</g>' + use('arrowr'),                             # export
    '<g transform="translate(3,0)">' + use('pagelines') + '</g><g transform="translate(-7,0)">' + use('arrowin') + '</g>',  # import
    use('phone', 'clock'),                                       # call history
    use('envelope', 'clock'),                                    # mail history
    use('globe', 'clock'),                                       # link history
    use('pagelines', 'clock'),                                   # task log
    use('clipboard', 'clock'),                                   # clipboard history
    use('round') + QMARK,                                        # help
    use('round') + INFO,                                         # about
    '<rect x="2.5" y="1.5" width="7" height="13" fill="#a0683a" stroke="#5a3514"/><circle cx="7.5" cy="8" r=".9" fill="#f2c230"/>' +
    '<path d="M9 8h3.5v-2.3l3 3-3 3v-2.2h-3.5z" fill="#d23b2f" stroke="#7a1a12" stroke-width=".6" transform="translate(0,-1)"/>',  # exit
    '<path d="M3 3v10h4M3 7h4" fill="none" stroke="#5a6b80"/><rect x="6.5" y="5.5" width="3" height="3" fill="#f3c54d" stroke="#a67c12"/><rect x="6.5" y="11.5" width="3" height="3" fill="#f3c54d" stroke="#a67c12"/><rect x="1.5" y="1" width="3" height="3" fill="#4a7fc1" stroke="#24508a"/>' +
    '<g transform="translate(9,1) scale(.45)">' + use('cycle') + '</g>',   # rebuild tree
    use('folder') + '<g transform="translate(1,-1)">' + use('pencil') + '</g>',  # rename group
    '<rect x="1.5" y="2.5" width="13" height="11" fill="#bfe3ff" stroke="#4a525b"/><circle cx="11" cy="5.5" r="1.6" fill="#f2c230"/><path d="M1.5 13.5l4.5-6 3 4 2-2 3.5 4z" fill="#3f9a4a"/>',  # change picture
    '<rect x="1.5" y="1.5" width="13" height="13" fill="#fff" stroke="#1e7a3c"/><path d="M1.5 5.5h13M1.5 9.5h13M6 1.5v13M10.5 1.5v13" stroke="#1e7a3c" stroke-width=".8"/><rect x="1.5" y="1.5" width="13" height="4" fill="#1e7a3c" opacity=".8"/>',  # send to spreadsheet
    use('bell', 'plus'),                                         # reminder for a record
    '<rect x="1.5" y="6" width="7" height="4" rx="2" fill="none" stroke="#555" stroke-width="1.6" transform="rotate(-35 5 8)"/><rect x="7.5" y="6" width="7" height="4" rx="2" fill="none" stroke="#2f7bd6" stroke-width="1.6" transform="rotate(-35 11 8)"/>',  # associated record
    '<rect x="1.5" y="3.5" width="13" height="6" rx="1" fill="#fff" stroke="#4a525b"/><path d="M3.5 5.5v2" stroke="#000"/><g transform="translate(6,6) scale(.6)">' + use('lens') + '</g>',  # quick filter
    '<rect x="1.5" y="1.5" width="13" height="13" fill="#fff" stroke="#4a525b"/><rect x="1.5" y="1.5" width="13" height="3" fill="#2f7bd6"/><path d="M3.5 7h9M3.5 9h9M3.5 11h6" stroke="#8da2bb"/>',  # detail pane
    '<circle cx="8" cy="8" r="6.8" fill="#2e9e3e" stroke="#1d6b28"/><path d="M6 4.5v7l5.5-3.5z" fill="#fff"/>',  # run task
]
assert len(actions) == 40, len(actions)
save('actions.svg', actions, 'main window actions')

# Group tree: indices are node kinds.
def folder_with(badge):
    return use('folder') + badge
person_small = '<g transform="translate(6,6) scale(.62)">' + use('person') + '</g>'
page_small = '<g transform="translate(6,5) scale(.62)">' + use('pagelines') + '</g>'
bell_small = '<g transform="translate(6,6) scale(.62)">' + use('bell') + '</g>'
letters = '<rect x="1.5" y="1.5" width="13" height="13" rx="2" fill="#fff" stroke="#7a4fa8"/><path d="M3.5 12l2.5-8 2.5 8M4.3 9.5h3.4M9.5 4v8h2.2a2 2 0 0 0 0-4h-2.2 2a1.8 1.8 0 0 0 0-4z" fill="none" stroke="#7a4fa8" stroke-width="1.2"/>'
tree = [
    use('person') + '<rect x="0.5" y="0.5" width="15" height="15" rx="3" fill="none" stroke="#24508a"/>',  # 0 contacts root
    folder_with(person_small),                                   # 1 contact group
    letters,                                                     # 2 alphabet root
    '<rect x="3.5" y="2.5" width="9" height="11" rx="1.5" fill="#efe6fa" stroke="#7a4fa8"/><path d="M5.5 11l2.5-6.5 2.5 6.5M6.3 9h3.4" fill="none" stroke="#7a4fa8" stroke-width="1.2"/>',  # 3 letter
    '<path d="M1.5 5.5v8h13v-7h-7l-1.5-1.5h-4z" fill="#f3c54d" stroke="#a67c12"/><path d="M3.5 8.5h12l-2 5h-12z" fill="#fbe29a" stroke="#a67c12"/>',  # 4 selected (open folder)
    '<rect x="3.5" y="2.5" width="9" height="11" rx="1.5" fill="#7a4fa8" stroke="#4b2a70"/><path d="M5.5 11l2.5-6.5 2.5 6.5M6.3 9h3.4" fill="none" stroke="#fff" stroke-width="1.2"/>',  # 5 letter, selected
    folder_with(page_small),                                     # 6 memo group
    use('pagelines') + '<rect x="0.5" y="0.5" width="15" height="15" rx="3" fill="none" stroke="#5a6b80"/>',  # 7 memos root
    folder_with('<g transform="translate(6,6) scale(.62)">' + use('pagelines') + '</g>') ,  # 8 memo group (alternate)
    use('folder') + '<path d="M9 9h5v4h-5z" fill="#fff" stroke="#a67c12"/>',               # 9 folder with card
    use('folder') + '<circle cx="11.5" cy="11" r="2.5" fill="#fff" stroke="#a67c12"/>',    # 10 folder with dot
    folder_with(bell_small),                                     # 11 task group
    use('bell') + '<rect x="0.5" y="0.5" width="15" height="15" rx="3" fill="none" stroke="#8a6508"/>',  # 12 tasks root
    '<circle cx="8" cy="8" r="6" fill="#fff" stroke="#d23b2f" stroke-width="2"/><path d="M3.8 12.2l8.4-8.4" stroke="#d23b2f" stroke-width="2"/>',  # 13 forbidden target
]
save('tree.svg', tree, 'group tree')

grey = '<g opacity=".4">%s</g>'

# Option lists: section and item states, then the disabled twins of each.
collapsed = '<path d="M1.5 4.5l4 3.5-4 3.5z" fill="#4a525b"/>'
expanded = '<path d="M.5 6h7l-3.5 4z" fill="#4a525b"/>'
mini_box = '<rect x="8.5" y="4.5" width="7" height="7" fill="#fff" stroke="#4a525b"/><path d="M9.8 8l1.6 1.7 2.8-3.4" fill="none" stroke="#1d6b28" stroke-width="1.3"/>'
mini_radio = '<circle cx="12" cy="8" r="3.6" fill="#fff" stroke="#4a525b"/><circle cx="12" cy="8" r="1.6" fill="#2f7bd6"/>'
box_off = '<rect x="2.5" y="2.5" width="11" height="11" rx="1" fill="#fff" stroke="#4a525b"/>'
box_on = box_off + '<path d="M4.5 8l2.5 2.7 4.5-5.4" fill="none" stroke="#1d6b28" stroke-width="2"/>'
radio_off = '<circle cx="8" cy="8" r="5.5" fill="#fff" stroke="#4a525b"/>'
radio_on = radio_off + '<circle cx="8" cy="8" r="2.6" fill="#2f7bd6"/>'
option_states = [collapsed + mini_box, expanded + mini_box,          # 0, 1 check section
                 collapsed + mini_radio, expanded + mini_radio,      # 2, 3 radio section
                 box_off, box_on, radio_off, radio_on]               # 4..7 items
save('option_states.svg', option_states + [grey % f for f in option_states], 'option list states')

# Contact pictures the user picks per contact.
def person(body, skin='#f2c9a0', hair=None, extra=''):
    h = '' if hair is None else hair
    return ('<circle cx="8" cy="5" r="3" fill="%s" stroke="#8a5a33"/>' % skin + h +
            '<path d="M2.5 15c0-4 2.5-5.5 5.5-5.5s5.5 1.5 5.5 5.5z" fill="%s" stroke="#333" stroke-width=".8"/>' % body + extra)
contacts = [
    use('person'),                                                                           # 0 man
    person('#d6457a', hair='<path d="M4.8 5.5c-.5-3 1-4.5 3.2-4.5s3.7 1.5 3.2 4.5c-.5-1.5-1.5-2.5-3.2-2.5s-2.7 1-3.2 2.5z" fill="#7a3b12"/>'),  # 1 woman
    '<g transform="translate(-3,1) scale(.85)">' + use('person') + '</g><g transform="translate(4,1) scale(.85)">' + person('#d6457a') + '</g>',  # 2 couple
    '<rect x="2.5" y="2.5" width="8" height="12" fill="#9fb2c8" stroke="#3d4d60"/><rect x="10.5" y="7.5" width="4" height="7" fill="#c3cfdc" stroke="#3d4d60"/>' +
    ''.join('<rect x="%g" y="%g" width="1.6" height="1.6" fill="#fff"/>' % (4 + 3 * c, 4 + 3 * r) for r in range(3) for c in range(2)),  # 3 company
    '<path d="M1.5 8l6.5-6 6.5 6" fill="none" stroke="#8a2a1e" stroke-width="1.6"/><rect x="3.5" y="7.5" width="9" height="7" fill="#f4e2c4" stroke="#6e4f22"/><rect x="7" y="10" width="2.5" height="4.5" fill="#a0683a"/>',  # 4 home
    use('phone'),                                                                            # 5 phone
    '<path d="M8 1l2.1 4.4 4.9.6-3.6 3.3.9 4.8L8 11.8l-4.3 2.3.9-4.8L1 6l4.9-.6z" fill="#f2c230" stroke="#8a6508"/>',  # 6 star
    '<path d="M8 14.5S1.5 10 1.5 5.5A3.3 3.3 0 0 1 8 4a3.3 3.3 0 0 1 6.5 1.5C14.5 10 8 14.5 8 14.5z" fill="#e0363f" stroke="#8a1219"/>',  # 7 heart
    '<rect x="1.5" y="1.5" width="13" height="13" rx="2" fill="#fff" stroke="#c22"/><path d="M8 4v8M4 8h8" stroke="#d23b2f" stroke-width="3"/>',  # 8 medical
    '<path d="M2 3h2l2 8h7l1.5-5.5h-10" fill="none" stroke="#3b3f46" stroke-width="1.3"/><circle cx="7" cy="13.5" r="1.3" fill="#3b3f46"/><circle cx="12" cy="13.5" r="1.3" fill="#3b3f46"/>',  # 9 shop
    '<rect x="2.5" y="8.5" width="11" height="6" fill="#f7d9e3" stroke="#a04060"/><path d="M2.5 11c2 1 3.5-1 5.5 0s3.5-1 5.5 0" fill="none" stroke="#a04060"/><path d="M5 8.5v-3M8 8.5v-3M11 8.5v-3" stroke="#4a7fc1" stroke-width="1.2"/><path d="M5 4.5l.1-1.2M8 4.5l.1-1.2M11 4.5l.1-1.2" stroke="#f2a030" stroke-width="1.4"/>',  # 10 birthday
    use('globe'),                                                                            # 11 abroad / web
    use('envelope'),                                                                         # 12 correspondence
    '<path d="M3 13l4-4M9.5 2.5a3.5 3.5 0 0 0 4 4l-2 2-4-4z" fill="#9aa3ad" stroke="#3d444d"/><path d="M2 14l5.5-5.5" stroke="#3d444d" stroke-width="2.2"/>',  # 13 service / repair
    person('#556b2f', extra='<path d="M4.5 4h7l-1-2.5h-5z" fill="#3a4a20"/>'),                # 14 colleague in cap
    person('#888', skin='#e8d0b8', hair='<path d="M5 3.5c1-2 5-2 6 0" fill="none" stroke="#ccc" stroke-width="1.5"/>'),  # 15 elder
]
save('contacts.svg', contacts, 'contact pictures')

save('memos.svg', [use('pagelines'), '<path d="M2.5 2.5h11v8l-3 3h-8z" fill="#fff59a" stroke="#a39410"/><path d="M10.5 13.5v-3h3" fill="#e8dc6a" stroke="#a39410"/><path d="M4.5 5.5h7M4.5 7.5h7M4.5 9.5h4" stroke="#a39410" stroke-width=".8"/>'], 'memos')

# Task states.
pause = '<rect x="9" y="8.5" width="6.5" height="7" rx="1" fill="#fff" stroke="#555"/><path d="M11 10.5v3M13.5 10.5v3" stroke="#555" stroke-width="1.4"/>'
gearrun = '<g transform="translate(1,1) scale(.85)">' + use('gear') + '</g>'
remind = [
    use('bell'),                                                 # 0 message, active
    grey % use('bell'),                                          # 1 message, inactive
    gearrun + '<path d="M9 8.5v7l6-3.5z" fill="#2e9e3e" stroke="#fff" stroke-width=".6"/>',  # 2 program, active
    grey % gearrun,                                              # 3 program, inactive
    use('bell') + '<circle cx="12.5" cy="3.5" r="2.5" fill="#2e9e3e"/>',  # 4 message, spare state
    gearrun + '<circle cx="12.5" cy="3.5" r="2.5" fill="#2e9e3e"/>',      # 5 program, spare state
    use('bell', 'clock'),                                        # 6 message, reminded again later
    use('bell') + pause,                                         # 7 message, paused
    gearrun + pause,                                             # 8 program, paused
]
save('tasks.svg', remind, 'task states')

# Application icon, 48x48 drawing: a card index box with a person card.
# The splash picture shows the same drawing, doubled.
APP_DRAWING = '''\
  <rect x="3" y="14" width="42" height="30" rx="4" fill="#2f6fb8" stroke="#173d6b" stroke-width="2"/>
  <rect x="9" y="4" width="30" height="24" rx="2" fill="#fff" stroke="#5a6b80" stroke-width="1.5"/>
  <circle cx="18" cy="13" r="4.5" fill="#f2c9a0" stroke="#8a5a33"/>
  <path d="M11 26c0-5 3-7.5 7-7.5s7 2.5 7 7.5z" fill="#e0463a"/>
  <path d="M28 11h8M28 15h8M28 19h6" stroke="#8da2bb" stroke-width="2"/>
  <rect x="3" y="24" width="42" height="20" rx="4" fill="#3d82d1" stroke="#173d6b" stroke-width="2"/>
  <rect x="17" y="30" width="14" height="5" rx="2.5" fill="#173d6b"/>
'''
app = '''<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">
''' + APP_DRAWING + '''</svg>
'''
with open(os.path.join(out, 'application.svg'), 'w') as f:
    f.write(app)

# History window: calls, mail, links, clipboard.
save('history.svg', [use('phone'), use('envelope'), use('globe'), use('clipboard')], 'history kinds')

# Link highlighter rules.
marker = ('<path d="M2 14.5h12" stroke="#2f7bd6" stroke-width="1.5"/>'
          '<path d="M4 11l6.5-8.5 3 2.2-6.5 8.5-3.5.5z" fill="#f2e030" stroke="#7a6a08"/>'
          '<path d="M4 11l3 2.2-3.5.5z" fill="#333"/>')
save('highlighters.svg', [marker], 'highlighter rules')

# Options dialog: categories, and the contact-list fields.
save('categories.svg', [use('gear'), use('folder')], 'option categories')
column = ('<rect x="1.5" y="2.5" width="13" height="11" fill="#fff" stroke="#4a525b"/>'
          '<rect x="5.5" y="2.5" width="4" height="11" fill="#bcd6f5" stroke="#2f7bd6"/>'
          '<path d="M1.5 5.5h13" stroke="#4a525b"/>')
save('fields.svg', ['<g opacity=".45">' + column + '</g>', column], 'contact list fields')

# Contact editor tabs, in tab order.
addfields = ('<rect x="1.5" y="1.5" width="11" height="12" fill="#fff" stroke="#4a525b"/>'
             '<path d="M3.5 4.5h3M8 4.5h3M3.5 7.5h3M8 7.5h3M3.5 10.5h3M8 10.5h3" stroke="#8da2bb"/>' + use('plus'))
home = '<path d="M1.5 8l6.5-6 6.5 6" fill="none" stroke="#8a2a1e" stroke-width="1.6"/><rect x="3.5" y="7.5" width="9" height="7" fill="#f4e2c4" stroke="#6e4f22"/><rect x="7" y="10" width="2.5" height="4.5" fill="#a0683a"/>'
save('contact_tabs.svg', [use('person'), use('phone'), use('envelope'), use('globe'), home,
                          use('calendar'), addfields, use('pagelines', 'pencil')], 'contact editor tabs')

# Contact editor entry lists: the default entry, and any other one.
save('entries.svg', ['<path d="M8 1l2.1 4.4 4.9.6-3.6 3.3.9 4.8L8 11.8l-4.3 2.3.9-4.8L1 6l4.9-.6z" fill="#f2c230" stroke="#8a6508"/>',
                     '<circle cx="8" cy="8" r="3" fill="#8da2bb" stroke="#4a525b"/>'], 'entry marks')

# Single pictures: button glyphs and logos.
def single(fname, body, w=16, h=16, title=''):
    with open(os.path.join(out, fname), 'w') as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<!-- %s -->\n'
                '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
                'width="%d" height="%d" viewBox="0 0 %d %d">\n%s\n%s\n</svg>\n' % (title, w, h, w, h, DEFS, body))

arrow = '<path d="M2 6.5h7v-4l5.5 5.5-5.5 5.5v-4h-7z" fill="#2f7bd6" stroke="#1b4f91"/>'
single('glyph_right.svg', arrow, title='arrow right')
single('glyph_left.svg', '<g transform="rotate(180 8 8)">%s</g>' % arrow, title='arrow left')
single('glyph_up.svg', '<g transform="rotate(-90 8 8)">%s</g>' % arrow, title='arrow up')
single('glyph_down.svg', '<g transform="rotate(90 8 8)">%s</g>' % arrow, title='arrow down')
single('glyph_open.svg', '<path d="M1.5 5.5v8h13v-7h-7l-1.5-1.5h-4z" fill="#f3c54d" stroke="#a67c12"/><path d="M3.5 8.5h12l-2 5h-12z" fill="#fbe29a" stroke="#a67c12"/>', title='open')
single('glyph_run.svg', '<g transform="translate(-1,-1) scale(.85)">' + use('gear') + '</g><path d="M9 8.5v7l6-3.5z" fill="#2e9e3e" stroke="#fff" stroke-width=".6"/>', title='run program')
single('glyph_play.svg', '<path d="M2 6h3l4-3.5v11L5 10H2z" fill="#4a525b"/><path d="M11 5c1.5 1.5 1.5 4.5 0 6M13 3c2.7 2.7 2.7 7.3 0 10" fill="none" stroke="#2f7bd6" stroke-width="1.3"/>', title='play sound')
cal = '<rect x="1.5" y="2.5" width="13" height="12" fill="#fff" stroke="#a33"/><rect x="1.5" y="2.5" width="13" height="3" fill="#d64545" stroke="#a33"/>'
single('glyph_day.svg', cal + '<rect x="6" y="8" width="4" height="4" fill="#2f7bd6"/>', title='one day')
single('glyph_week.svg', cal + '<rect x="3" y="9" width="10" height="2.5" fill="#2f7bd6"/>', title='one week')
single('glyph_month.svg', cal + ''.join('<rect x="%g" y="%g" width="2" height="1.8" fill="#2f7bd6"/>' % (3 + 2.6 * c, 7 + 2.4 * r) for r in range(3) for c in range(4)), title='one month')
single('remind_logo.svg', '<g transform="scale(2)">' + use('bell') + '</g>', 32, 32, title='reminder')
single('logo.svg', '''<defs><linearGradient id="bg" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#e8f1fb"/><stop offset="1" stop-color="#9cc3ea"/></linearGradient></defs>
<rect x="0.5" y="0.5" width="278" height="140" fill="url(#bg)" stroke="#173d6b"/>
<g transform="translate(16,22) scale(2)">
''' + APP_DRAWING + '''</g>
<path d="M130 40h130M130 58h110M130 76h120" stroke="#2f6fb8" stroke-width="6" stroke-linecap="round" opacity=".35"/>''', 279, 141, title='splash picture')
