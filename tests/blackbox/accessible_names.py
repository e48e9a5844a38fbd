"""Prints the role and name of every text control of the program whose
process is PID, one a line, as assistive technologies read them through
AT-SPI. Prints nothing while the program is not on the accessibility bus.

Usage: accessible_names.py PID
"""
import sys

import pyatspi


def text_controls(accessible, depth=0):
    if accessible is None or depth > 30:
        return
    if accessible.getRole() == pyatspi.ROLE_TEXT:
        yield accessible
    for child in accessible:
        yield from text_controls(child, depth + 1)


def main():
    pid = int(sys.argv[1])
    desktop = pyatspi.Registry.getDesktop(0)
    for application in desktop:
        if application is None or application.get_process_id() != pid:
            continue
        for control in text_controls(application):
            print(f"{control.getRoleName()}\t{control.name}")


if __name__ == "__main__":
    main()
