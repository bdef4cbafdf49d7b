#!/usr/bin/env python3
"""Draws the exhibit pictures of the question bank as 24-bit BMP files.

Each picture is described as ImageMagick draw commands (MVG) and rendered with
`convert`. Run from anywhere:  python3 make_exhibits.py [output-folder]
The output folder defaults to the parent folder of this script (data/exhibits).
Set IM_CONVERT to the convert program if the first one on PATH is not ImageMagick.
"""

import os
import subprocess
import sys

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
SANS = os.path.join(FONT_DIR, "DejaVuSans.ttf")
SANS_BOLD = os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf")
MONO = os.path.join(FONT_DIR, "DejaVuSansMono.ttf")
MONO_BOLD = os.path.join(FONT_DIR, "DejaVuSansMono-Bold.ttf")


def convert_program():
    env = os.environ.get("IM_CONVERT")
    if env:
        return env
    # A stand-in script may shadow the real program early on PATH.
    if os.path.exists("/usr/bin/convert"):
        return "/usr/bin/convert"
    return "convert"


class Picture:
    """A list of draw commands on a canvas of fixed size and background."""

    def __init__(self, width, height, background="white"):
        self.width = width
        self.height = height
        self.background = background
        self.cmds = []

    @staticmethod
    def _quote(text):
        return "'" + text.replace("\\", "\\\\").replace("'", "\\'") + "'"

    def rect(self, x1, y1, x2, y2, fill="none", stroke="black", width=1.5, radius=0):
        self.cmds.append("push graphic-context")
        self.cmds.append(f"fill {fill} stroke {stroke} stroke-width {width}")
        if radius:
            self.cmds.append(f"roundrectangle {x1},{y1} {x2},{y2} {radius},{radius}")
        else:
            self.cmds.append(f"rectangle {x1},{y1} {x2},{y2}")
        self.cmds.append("pop graphic-context")

    def line(self, x1, y1, x2, y2, stroke="black", width=2, dash=None):
        self.cmds.append("push graphic-context")
        self.cmds.append(f"fill none stroke {stroke} stroke-width {width}")
        if dash:
            self.cmds.append("stroke-dasharray " + " ".join(str(d) for d in dash))
        self.cmds.append(f"line {x1},{y1} {x2},{y2}")
        self.cmds.append("pop graphic-context")

    def polyline(self, points, stroke="black", width=2):
        pts = " ".join(f"{x:.1f},{y:.1f}" for x, y in points)
        self.cmds.append("push graphic-context")
        self.cmds.append(f"fill none stroke {stroke} stroke-width {width} stroke-linejoin round")
        self.cmds.append(f"polyline {pts}")
        self.cmds.append("pop graphic-context")

    def ellipse(self, cx, cy, rx, ry, fill="none", stroke="black", width=1.5):
        self.cmds.append("push graphic-context")
        self.cmds.append(f"fill {fill} stroke {stroke} stroke-width {width}")
        self.cmds.append(f"ellipse {cx},{cy} {rx},{ry} 0,360")
        self.cmds.append("pop graphic-context")

    def text(self, x, y, s, size=13, color="black", font=SANS, anchor="west"):
        """Writes one line; y is the baseline. anchor: west, center or east."""
        self.cmds.append("push graphic-context")
        self.cmds.append(f"font {self._quote(font)} font-size {size} fill {color} stroke none")
        align = {"west": "left", "center": "center", "east": "right"}[anchor]
        self.cmds.append(f"text-align {align}")
        self.cmds.append(f"text {x},{y} {self._quote(s)}")
        self.cmds.append("pop graphic-context")

    def lines(self, x, y, rows, size=13, step=None, **kw):
        step = step or int(size * 1.45)
        for i, s in enumerate(rows):
            self.text(x, y + i * step, s, size=size, **kw)

    def save(self, path):
        # The draw commands go on the command line: reading them from a file ("@file")
        # is refused by the default ImageMagick security policy.
        subprocess.run(
            [convert_program(), "-size", f"{self.width}x{self.height}",
             f"xc:{self.background}", "-draw", "\n".join(self.cmds),
             "-alpha", "off", "-type", "TrueColor", "BMP3:" + path],
            check=True)


# ---------------------------------------------------------------- pictures

def title_bar(p, s):
    p.rect(0, 0, p.width - 1, 30, fill="#1f3b73", stroke="#1f3b73")
    p.text(12, 21, s, size=15, color="white", font=SANS_BOLD)


def table(p, x, y, col_widths, header, rows, row_h=26, size=13, font=SANS,
          shade=None):
    """Draws a grid table; shade maps row index to a fill colour."""
    total = sum(col_widths)
    p.rect(x, y, x + total, y + row_h, fill="#d9e2f3", stroke="black", width=1)
    cx = x
    for w, h in zip(col_widths, header):
        p.text(cx + 6, y + row_h - 8, h, size=size, font=SANS_BOLD)
        cx += w
    for r, row in enumerate(rows):
        ry = y + row_h * (r + 1)
        fill = (shade or {}).get(r, "white")
        p.rect(x, ry, x + total, ry + row_h, fill=fill, stroke="black", width=1)
        cx = x
        for w, cell in zip(col_widths, row):
            p.text(cx + 6, ry + row_h - 8, cell, size=size, font=font)
            cx += w
    cx = x
    for w in col_widths[:-1]:
        cx += w
        p.line(cx, y, cx, y + row_h * (len(rows) + 1), width=1)
    return y + row_h * (len(rows) + 1)


def router(p, cx, cy, name):
    p.ellipse(cx, cy, 34, 20, fill="#fde9c8", stroke="black", width=2)
    p.text(cx, cy + 5, name, size=14, font=SANS_BOLD, anchor="center")


def switch(p, cx, cy, name):
    p.rect(cx - 34, cy - 13, cx + 34, cy + 13, fill="#dbe9d2", stroke="black", width=2)
    p.text(cx, cy + 5, name, size=13, font=SANS_BOLD, anchor="center")


def host(p, x, y, name, rows, w=178):
    h = 22 + 17 * len(rows)
    p.rect(x, y, x + w, y + h, fill="#f2f2f2", stroke="black", width=1.5, radius=4)
    p.text(x + 8, y + 17, name, size=13, font=SANS_BOLD)
    for i, s in enumerate(rows):
        p.text(x + 8, y + 35 + 17 * i, s, size=12)
    return h


def subnet1(out):
    p = Picture(640, 420)
    title_bar(p, "Exhibit: Network of the main office")
    # subnet frames
    p.rect(10, 45, 300, 405, fill="#f7fbff", stroke="#5b7db1", width=1.5, radius=8)
    p.rect(340, 45, 630, 405, fill="#fffaf3", stroke="#b1885b", width=1.5, radius=8)
    p.text(20, 66, "Subnet A: 192.168.10.0/24", size=14, font=SANS_BOLD, color="#1f3b73")
    p.text(350, 66, "Subnet B: 192.168.20.0/24", size=14, font=SANS_BOLD, color="#7a4a12")
    # router in the middle, between the frames
    p.line(155, 110, 485, 110, width=2)
    router(p, 320, 110, "R1")
    p.text(250, 97, "Fa0/0", size=11, anchor="east")
    p.text(250, 130, "192.168.10.1/24", size=11, anchor="east")
    p.text(390, 97, "Fa0/1", size=11)
    p.text(390, 130, "192.168.20.1/24", size=11)
    switch(p, 155, 180, "SW1")
    switch(p, 485, 180, "SW2")
    p.line(155, 110, 155, 167, width=2)
    p.line(485, 110, 485, 167, width=2)
    # hosts of subnet A
    p.line(155, 193, 100, 230, width=2)
    p.line(155, 193, 220, 300, width=2)
    host(p, 20, 230, "WS7", ["IP 192.168.10.57", "Mask 255.255.255.0", "Gateway 192.168.20.1"], w=170)
    host(p, 120, 310, "WS8", ["IP 192.168.10.58", "Mask 255.255.255.0", "Gateway 192.168.10.1"], w=170)
    # hosts of subnet B
    p.line(485, 193, 430, 230, width=2)
    p.line(485, 193, 550, 300, width=2)
    host(p, 350, 230, "FS1 (file server)", ["IP 192.168.20.10", "Mask 255.255.255.0", "Gateway 192.168.20.1"], w=170)
    host(p, 450, 310, "PRN2 (printer)", ["IP 192.168.20.50", "Mask 255.255.255.0", "Gateway 192.168.20.1"], w=170)
    p.save(os.path.join(out, "subnet1.bmp"))


def raid5(out):
    p = Picture(600, 400)
    title_bar(p, "Exhibit: Data volume D: on server FS2")
    labels = [["A1", "B1", "C1", "Dp"],
              ["A2", "B2", "Cp", "D1"],
              ["A3", "Bp", "C2", "D2"],
              ["Ap", "B3", "C3", "D3"]]
    x0, w, gap = 40, 110, 30
    for d in range(4):
        x = x0 + d * (w + gap)
        p.text(x + w / 2, 62, f"Disk {d}", size=14, font=SANS_BOLD, anchor="center")
        p.text(x + w / 2, 80, "600 GB", size=12, anchor="center")
        p.rect(x, 90, x + w, 310, fill="#eeeeee", stroke="black", width=2, radius=6)
        for r in range(4):
            y = 102 + r * 50
            name = labels[d][r]
            parity = name.endswith("p")
            p.rect(x + 10, y, x + w - 10, y + 40, fill="#f4b183" if parity else "#bdd7ee",
                   stroke="black", width=1)
            p.text(x + w / 2, y + 26, name, size=15, font=SANS_BOLD, anchor="center")
    p.text(40, 340, "One logical volume, striped across all four disks.", size=13)
    p.rect(40, 356, 60, 372, fill="#bdd7ee", stroke="black", width=1)
    p.text(68, 369, "data block", size=12)
    p.rect(170, 356, 190, 372, fill="#f4b183", stroke="black", width=1)
    p.text(198, 369, "parity block (Ap, Bp, Cp, Dp)", size=12)
    p.save(os.path.join(out, "raid5.bmp"))


def perfmon1(out):
    import math
    p = Picture(640, 420)
    title_bar(p, "Exhibit: Performance monitor on server APP2 (4 GB RAM)")
    gx1, gy1, gx2, gy2 = 50, 45, 620, 245
    p.rect(gx1, gy1, gx2, gy2, fill="white", stroke="black", width=1)
    for v in range(0, 101, 20):
        y = gy2 - (gy2 - gy1) * v / 100
        if 0 < v < 100:
            p.line(gx1, y, gx2, y, stroke="#d0d0d0", width=1)
        p.text(gx1 - 6, y + 4, str(v), size=11, anchor="east")
    p.text(gx1, gy2 + 16, "10:00:00", size=11)
    p.text(gx2, gy2 + 16, "10:10:00", size=11, anchor="east")

    def series(base, amp, period, phase, noise):
        pts = []
        n = 60
        for i in range(n + 1):
            x = gx1 + (gx2 - gx1) * i / n
            v = base + amp * math.sin(i / period + phase) + noise * math.sin(i * 2.7 + phase * 3)
            v = max(0, min(100, v))
            pts.append((x, gy2 - (gy2 - gy1) * v / 100))
        return pts

    p.polyline(series(59, 14, 3.0, 0.3, 7), stroke="#d00000", width=2.5)    # pages/sec * 0.04
    p.polyline(series(18, 6, 4.0, 1.1, 3), stroke="#00a000", width=2.5)     # % processor
    p.polyline(series(52, 7, 5.0, 2.0, 3), stroke="#0040ff", width=2.5)     # available MB
    p.polyline(series(29, 9, 3.0, 0.3, 4), stroke="#8000a0", width=2.5)     # disk queue * 10
    rows = [
        ("#d00000", "Memory", "Pages/sec", "0.04", "1,480", "2,310"),
        ("#0040ff", "Memory", "Available MBytes", "1", "52", "70"),
        ("#00a000", "Processor(_Total)", "% Processor Time", "1", "18", "31"),
        ("#8000a0", "PhysicalDisk(0 C:)", "Avg. Disk Queue Length", "10", "2.9", "4.6"),
    ]
    y = 278
    cols = [30, 150, 185, 55, 75, 85]
    heads = ["", "Object", "Counter", "Scale", "Average", "Maximum"]
    x = 20
    p.rect(x, y, x + sum(cols), y + 22, fill="#d9e2f3", stroke="black", width=1)
    cx = x
    for wdt, h in zip(cols, heads):
        p.text(cx + 5, y + 16, h, size=12, font=SANS_BOLD)
        cx += wdt
    for i, (col, obj, ctr, sc, avg, mx) in enumerate(rows):
        ry = y + 22 * (i + 1)
        p.rect(x, ry, x + sum(cols), ry + 22, fill="white", stroke="black", width=1)
        p.line(x + 6, ry + 11, x + 24, ry + 11, stroke=col, width=4)
        cx = x + cols[0]
        for wdt, s in zip(cols[1:], (obj, ctr, sc, avg, mx)):
            p.text(cx + 5, ry + 16, s, size=12)
            cx += wdt
    p.text(20, 408, "Disk 0 (C:) holds the operating system and the paging file.", size=12)
    p.save(os.path.join(out, "perfmon1.bmp"))


def perms1(out):
    p = Picture(640, 420)
    title_bar(p, "Exhibit: Folder D:\\Projects on server FS1")
    p.text(20, 56, "Shared as \\\\FS1\\Projects - share permissions", size=13, font=SANS_BOLD)
    y = table(p, 20, 64, [220, 200], ["Group", "Share permission"],
              [["Everyone", "Allow Read"], ["Engineering", "Allow Change"]], row_h=24)
    p.text(20, y + 26, "File system permissions on D:\\Projects", size=13, font=SANS_BOLD)
    y = table(p, 20, y + 34, [220, 200], ["Group", "Permission"],
              [["Administrators", "Allow Full Control"], ["Managers", "Allow Full Control"],
               ["Engineering", "Allow Modify"], ["Contractors", "Deny Write"]], row_h=24,
              shade={3: "#fde2e2"})
    p.text(460, 56, "Group membership", size=13, font=SANS_BOLD)
    table(p, 460, 64, [60, 110], ["User", "Member of"],
          [["Dana", "Engineering"], ["", "Contractors"], ["Lee", "Engineering"], ["", "Managers"]],
          row_h=24)
    p.text(20, 385, "All users are members of Everyone. No other permissions are set.", size=12)
    p.text(20, 404, "Permissions are inherited by all files and subfolders.", size=12)
    p.save(os.path.join(out, "perms1.bmp"))


def route1(out):
    p = Picture(640, 330)
    title_bar(p, "Exhibit: IPv4 routing table of server GW1")
    p.text(20, 56, "Interfaces: 10.1.1.5 (LAN)   203.0.113.20 (Internet)", size=13)
    rows = [
        ["0.0.0.0", "0.0.0.0", "203.0.113.1", "203.0.113.20", "25"],
        ["10.0.0.0", "255.0.0.0", "10.1.1.254", "10.1.1.5", "20"],
        ["10.1.0.0", "255.255.0.0", "10.1.1.1", "10.1.1.5", "10"],
        ["10.1.1.0", "255.255.255.0", "On-link", "10.1.1.5", "5"],
        ["10.1.4.0", "255.255.252.0", "10.1.1.2", "10.1.1.5", "30"],
        ["127.0.0.0", "255.0.0.0", "On-link", "127.0.0.1", "1"],
        ["203.0.113.0", "255.255.255.0", "On-link", "203.0.113.20", "25"],
    ]
    table(p, 20, 70, [140, 140, 120, 140, 60],
          ["Destination", "Netmask", "Gateway", "Interface", "Metric"], rows, row_h=28,
          size=13, font=MONO)
    p.save(os.path.join(out, "route1.bmp"))


def wan1(out):
    p = Picture(640, 400)
    title_bar(p, "Exhibit 1: Branch office and headquarters")
    # branch side
    p.rect(15, 50, 215, 380, fill="#f7fbff", stroke="#5b7db1", width=1.5, radius=8)
    p.text(25, 72, "Branch LAN", size=14, font=SANS_BOLD, color="#1f3b73")
    p.text(25, 90, "172.16.1.0/24", size=13, color="#1f3b73")
    router(p, 150, 170, "R1")
    p.line(115, 180, 115, 260, width=2)
    p.text(22, 222, "LAN0", size=11)
    p.text(22, 238, "172.16.1.1/24", size=11)
    host(p, 30, 260, "Branch PCs", ["172.16.1.20 - .200", "Gateway 172.16.1.1"], w=170)
    # headquarters side
    p.rect(355, 50, 625, 380, fill="#fffaf3", stroke="#b1885b", width=1.5, radius=8)
    p.text(365, 72, "Headquarters", size=14, font=SANS_BOLD, color="#7a4a12")
    router(p, 490, 170, "R2")
    # WAN link
    p.line(184, 170, 456, 170, width=3, stroke="#444444", dash=[10, 5])
    p.text(300, 160, "WAN link", size=12, anchor="center")
    p.text(190, 194, "WAN0", size=11)
    p.text(190, 210, "10.0.0.1/30", size=11)
    p.text(450, 194, "WAN0", size=11, anchor="east")
    p.text(450, 210, "10.0.0.2/30", size=11, anchor="east")
    # two LANs behind R2
    p.line(475, 189, 425, 250, width=2)
    p.line(505, 189, 555, 250, width=2)
    host(p, 362, 250, "LAN1", ["172.16.2.0/24", "R2: 172.16.2.1", "File servers", ".10 and .11"], w=125)
    host(p, 495, 250, "LAN2", ["172.16.3.0/24", "R2: 172.16.3.1", "ERP server", "172.16.3.20"], w=125)
    p.save(os.path.join(out, "wan1.bmp"))


def r1table(out):
    p = Picture(560, 260)
    title_bar(p, "Exhibit 2: Routing table of router R1")
    rows = [
        ["172.16.1.0/24", "-", "LAN0", "connected"],
        ["10.0.0.0/30", "-", "WAN0", "connected"],
        ["172.16.2.0/24", "10.0.0.2", "WAN0", "static"],
    ]
    y = table(p, 20, 50, [160, 120, 100, 120],
              ["Destination", "Next hop", "Interface", "Source"], rows, row_h=30, size=14,
              font=MONO)
    p.text(20, y + 32, "No other routes are configured on R1.", size=13)
    p.text(20, y + 54, "R2 has routes to all branch and headquarters subnets.", size=13)
    p.save(os.path.join(out, "r1table.bmp"))


def ipconfig1(out):
    p = Picture(600, 320, background="#0c0c0c")
    p.rect(0, 0, 599, 24, fill="#d4d0c8", stroke="#d4d0c8")
    p.text(8, 17, "Exhibit 2: Command Prompt on workstation WS42", size=13, font=SANS_BOLD)
    rows = [
        "C:\\> ipconfig /all",
        "",
        "Ethernet adapter LAN:",
        "",
        "   Connection-specific DNS Suffix  . :",
        "   Physical Address. . . . . . . . . : 00-1A-2B-3C-4D-5E",
        "   DHCP Enabled. . . . . . . . . . . : Yes",
        "   Autoconfiguration IPv4 Address. . : 169.254.17.203",
        "   Subnet Mask . . . . . . . . . . . : 255.255.0.0",
        "   Default Gateway . . . . . . . . . :",
        "   DNS Servers . . . . . . . . . . . :",
        "",
        "C:\\>",
    ]
    p.lines(14, 48, rows, size=13, step=20, color="#e0e0e0", font=MONO)
    p.save(os.path.join(out, "ipconfig1.bmp"))


def backup1(out):
    p = Picture(640, 300)
    title_bar(p, "Exhibit: Backup schedule of servers FS1 and DB1")
    days = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"]
    fs1 = ["Full", "Incr.", "Incr.", "Incr.", "Incr.", "Incr.", "-"]
    db1 = ["Full", "Diff.", "Diff.", "Diff.", "Diff.", "Diff.", "-"]
    cols = [80] + [74] * 7
    table(p, 20, 50, cols, ["Server"] + days, [["FS1"] + fs1, ["DB1"] + db1], row_h=34, size=14)
    p.lines(20, 180, [
        "Full  = full backup (clears the archive flag of every file)",
        "Incr. = incremental backup (files changed since the last full or incremental)",
        "Diff. = differential backup (files changed since the last full backup)",
        "All jobs start at 23:00 and finish before 02:00. Each job has its own tape.",
    ], size=13, step=22)
    p.save(os.path.join(out, "backup1.bmp"))


def vlsm1(out):
    p = Picture(640, 400)
    title_bar(p, "Exhibit: Sites to be addressed from 192.168.50.0/24")
    router(p, 320, 120, "R-A")
    router(p, 140, 280, "R-B")
    router(p, 500, 280, "R-C")
    p.line(300, 138, 160, 262, width=3, stroke="#444444", dash=[10, 5])
    p.line(340, 138, 480, 262, width=3, stroke="#444444", dash=[10, 5])
    p.text(180, 200, "WAN link 1", size=12, anchor="east")
    p.text(180, 216, "2 addresses", size=12, anchor="east")
    p.text(460, 200, "WAN link 2", size=12)
    p.text(460, 216, "2 addresses", size=12)
    p.line(320, 100, 320, 75, width=2)
    p.rect(230, 44, 410, 75, fill="#dbe9d2", stroke="black", width=1.5, radius=4)
    p.text(320, 65, "Site A LAN: 100 hosts", size=13, font=SANS_BOLD, anchor="center")
    p.line(140, 300, 140, 330, width=2)
    p.rect(50, 330, 230, 361, fill="#dbe9d2", stroke="black", width=1.5, radius=4)
    p.text(140, 351, "Site B LAN: 50 hosts", size=13, font=SANS_BOLD, anchor="center")
    p.line(500, 300, 500, 330, width=2)
    p.rect(410, 330, 590, 361, fill="#dbe9d2", stroke="black", width=1.5, radius=4)
    p.text(500, 351, "Site C LAN: 25 hosts", size=13, font=SANS_BOLD, anchor="center")
    p.lines(20, 385, ["Host counts include the router interface on each LAN."], size=12)
    p.save(os.path.join(out, "vlsm1.bmp"))


PICTURES = [subnet1, raid5, perfmon1, perms1, route1, wan1, r1table, ipconfig1, backup1, vlsm1]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    for make in PICTURES:
        make(out)
        print("wrote", make.__name__ + ".bmp")


if __name__ == "__main__":
    main()
