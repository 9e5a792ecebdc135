#!/usr/bin/python3
"""Writes three-icons.htm: the page of a gallery of the icons Red, Green and Blue (PNG, 4 x 5, title
"My Icons", library Colours) in the folder @FOLDER@, which the test replaces by its scratch folder."""

FONT = '<FONT face="Verdana, Arial, Helvetica, Sans-Serif"'
folder = "@FOLDER@/"
title = "My Icons"
lines = [
    f"<HTML><HEAD><TITLE>{title}</TITLE></HEAD>",
    '<BODY bgcolor="#ffffff" text="#000099" link="#660066" vlink="#cc99cc" alink="#33ff99">',
    "<TABLE>",
    f'<TR><TD ALIGN=CENTER>{FONT} size="+1"><B>{title}</B></FONT></TD></TR>',
    "<P><TR><TD ALIGN=CENTER><TABLE>",
    "<TR>",
]
for i, name in enumerate(["Red", "Green", "Blue"]):
    path = f"{folder}Icon{i}.png"
    lines.append(f'<TD ALIGN=CENTER VALIGN=BOTTOM>{FONT} size="-2"><IMG SRC="{path}" ALT="{path}"><BR>{name}</FONT></TD>')
lines += [
    "</TR>",
    "</TABLE></TD></TR>",
    f"<TR><TD ALIGN=CENTER><BR>{FONT}> <B>Page:</B>&nbsp;&nbsp;</FONT>",
    f"{FONT}><B>1</B></FONT>&nbsp;",
    "</TD></TR>",
    f"<P><TR><TD ALIGN=CENTER><TR><TD ALIGN=CENTER>[ {FONT}>",
    "Prev",
    f"</FONT> ]&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;[ {FONT}>",
    "Next",
    "</FONT> ]</TD></TR></TABLE></BODY></HTML>",
]
with open("three-icons.htm", "wb") as out:
    out.write("".join(line + "\r\n" for line in lines).encode("ascii"))
