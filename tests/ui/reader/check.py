# What a screen reader sees of the text box, over AT-SPI (started by check.sh).
import sys, time, signal
import pyatspi

def find(node, pred, depth=0):
    if node is None or depth > 30:
        return None
    try:
        if pred(node):
            return node
        for i in range(node.childCount):
            found = find(node.getChildAtIndex(i), pred, depth + 1)
            if found:
                return found
    except Exception:
        pass
    return None

def timeout(seconds):
    def handler(signum, frame):
        raise TimeoutError("no answer within %d s" % seconds)
    signal.signal(signal.SIGALRM, handler)
    signal.alarm(seconds)

desktop = pyatspi.Registry.getDesktop(0)
app = None
for _ in range(40):
    app = find(desktop, lambda n: n.getRoleName() == "application" and "exitally" in (n.name or ""), 0)
    if app:
        break
    time.sleep(0.25)
if not app:
    print("no application found"); sys.exit(1)
box = find(app, lambda n: n.getRole() == pyatspi.ROLE_TEXT and n.getState().contains(pyatspi.STATE_EDITABLE))
print("text box:", box.getRoleName(), repr(box.name))
text = box.queryText()
print("before: %d characters, %r" % (text.characterCount, text.getText(0, -1)))
# As a reader edits: the text replaced, then "cd" typed at its end through the editable interface.
editable = box.queryEditableText()
editable.setTextContents("ab")
editable.insertText(2, " cd", 3)
text.setCaretOffset(text.characterCount)
time.sleep(0.5)
print("characters:", text.characterCount)
print("text:", repr(text.getText(0, -1)))
print("caret:", text.caretOffset)
for kind, name in [(pyatspi.TEXT_BOUNDARY_WORD_START, "WORD_START"), (pyatspi.TEXT_BOUNDARY_SENTENCE_START, "SENTENCE_START"),
                   (pyatspi.TEXT_BOUNDARY_LINE_START, "LINE_START"), (pyatspi.TEXT_BOUNDARY_CHAR, "CHAR")]:
    for offset in (text.characterCount, -1, 1):
        timeout(5)
        try:
            started = time.time()
            got = text.getTextAtOffset(offset, kind)
            print("GetTextAtOffset(%d, %s) = %r in %.3f s" % (offset, name, tuple(got), time.time() - started))
        except Exception as e:
            print("GetTextAtOffset(%d, %s): %s" % (offset, name, e))
        finally:
            signal.alarm(0)
