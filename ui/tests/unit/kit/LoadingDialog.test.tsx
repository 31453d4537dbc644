// A dialog opened before its code is in: its frame takes the keyboard at
// once, the keys typed meanwhile reach neither the page's shortcuts nor
// the field under the dialog, and the text they make lands in the dialog's
// first field (and its state) once the code is in. Enter while it comes
// submits nothing; Escape gives it up.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { Suspense, useRef, useState, type ComponentType } from "react";
import { deferred } from "../../../src/api/fakeBackend";
import { Dialog } from "../../../src/kit/Dialog";
import { lazyDialog } from "../../../src/kit/lazyScreen";

interface NameDialogProps {
  onClose: () => void;
  onSaved: (name: string) => void;
}

/** A dialog like Add Person: a name field first, Enter in it presses OK. */
function NameDialog({ onClose, onSaved }: NameDialogProps) {
  const [name, setName] = useState("");
  return (
    <Dialog title="Add Person" onClose={onClose}>
      <input aria-label="Name" value={name} onChange={(event) => setName(event.target.value)} />
      <output aria-label="Name kept">{name}</output>
      <button type="submit" onClick={() => onSaved(name)}>
        OK
      </button>
    </Dialog>
  );
}

/** A dialog that starts on a button, not on its field to type into. */
function ChoiceDialog({ onClose }: NameDialogProps) {
  const first = useRef<HTMLButtonElement>(null);
  return (
    <Dialog title="Choose" onClose={onClose} focusOnOpen={first}>
      <button ref={first} type="button">
        Birth
      </button>
      <input aria-label="Note" />
    </Dialog>
  );
}

/** The page under the dialog: a field that had the focus, and the keys its shortcuts saw. */
function Page({ Screen, saved }: { Screen: ComponentType<NameDialogProps>; saved: string[] }) {
  const [open, setOpen] = useState(true);
  return (
    <>
      <input aria-label="Find person" />
      <Suspense fallback={null}>{open && <Screen onClose={() => setOpen(false)} onSaved={(name) => saved.push(name)} />}</Suspense>
    </>
  );
}

const pageKeys: string[] = [];
const notePageKey = (press: KeyboardEvent) => pageKeys.push(press.key);
beforeEach(() => {
  pageKeys.length = 0;
  window.addEventListener("keydown", notePageKey);
});
afterEach(() => window.removeEventListener("keydown", notePageKey));

/** Presses each key where the focus is; a key is a name ("Enter") or one character. */
function press(keys: readonly (string | { key: string; ctrlKey: true })[]) {
  for (const key of keys) fireEvent.keyDown(document.activeElement ?? document.body, typeof key === "string" ? { key } : key);
}

async function opened(component: ComponentType<NameDialogProps>) {
  const code = deferred<ComponentType<NameDialogProps>>();
  const Screen = lazyDialog(() => code.promise, "Add Person");
  const saved: string[] = [];
  const page = render(<Page Screen={Screen} saved={saved} />);
  return { page, saved, arrive: () => act(async () => code.resolve(component)) };
}

describe("a dialog opened while its code comes", () => {
  it.each([
    { typed: [..."Annabel"], kept: "Annabel" },
    { typed: [..."Annx", "Backspace", ..."abel"], kept: "Annabel" },
    // Enter would submit what is not drawn yet; a shortcut would act under the dialog.
    { typed: [..."Anna", "Enter", ..."bel", { key: "2", ctrlKey: true } as const, "Tab"], kept: "Annabel" },
    { typed: [..."Þóra Zoë"], kept: "Þóra Zoë" },
  ])("keeps $typed.length keys for its first field: $kept", async ({ typed, kept }) => {
    const { saved, arrive } = await opened(NameDialog);
    const frame = screen.getByRole("dialog", { name: "Add Person" });
    expect(frame.contains(document.activeElement), "the frame has the keyboard").toBe(true);
    expect(screen.getByRole("status").textContent).toBe("Loading…");
    press(typed);
    await arrive();

    const field = await screen.findByDisplayValue(kept);
    expect(field).toBe(screen.getByLabelText("Name"));
    expect(document.activeElement).toBe(field);
    expect(screen.getByLabelText("Name kept").textContent, "the dialog's state has the text").toBe(kept);
    expect((screen.getByLabelText("Find person") as HTMLInputElement).value).toBe("");
    expect(pageKeys, "no key reached the page").toEqual([]);
    expect(saved, "nothing was submitted").toEqual([]);

    press(["Enter"]);
    expect(saved).toEqual([kept]);
  });

  it("drops the keys when the dialog starts on something not typed into", async () => {
    const { arrive } = await opened(ChoiceDialog);
    press([..."Birth"]);
    await arrive();
    const first = await screen.findByRole("button", { name: "Birth" });
    expect(document.activeElement).toBe(first);
    await act(async () => {});
    expect((screen.getByLabelText("Note") as HTMLInputElement).value).toBe("");
    expect((screen.getByLabelText("Find person") as HTMLInputElement).value).toBe("");
    expect(pageKeys).toEqual([]);
  });

  it("is given up by Escape, and its code coming later draws nothing", async () => {
    const { saved, arrive } = await opened(NameDialog);
    press([..."Ann", "Escape"]);
    expect(screen.queryByRole("dialog")).toBeNull();
    await arrive();
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(saved).toEqual([]);
    press([..."ab"]);
    expect(pageKeys, "the keys reach the page again").toEqual(["a", "b"]);
  });
});
