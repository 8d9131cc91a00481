"""Writes an asset file the way the generators under tools/ share: one asset a
line, a template's objects one a line, so a change to one move or material
shows as a change to its own lines."""
import json


def write_assets(path, assets):
    lines = []
    for a in assets:
        if a['type'] == 'Template':
            objs = ',\n'.join('      ' + json.dumps(o) for o in a['objects'])
            lines.append('    {"type": "Template", "name": ' + json.dumps(a['name']) + ', "objects": [\n' + objs + '\n    ]}')
        else:
            lines.append('    ' + json.dumps(a))
    with open(path, 'w') as f:
        f.write('{\n  "assets": [\n' + ',\n'.join(lines) + '\n  ]\n}\n')
