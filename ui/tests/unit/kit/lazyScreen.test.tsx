// A lazily loaded dialog whose code is in is drawn in the render that opens
// it, so its first field is there for the keys typed right after the
// command; one drawn while its code comes keeps its state once it is in.
import { describe, expect, it } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { lazy, Suspense, useState, type ComponentType } from "react";
import { deferred } from "../../../src/api/fakeBackend";
import { lazyScreen } from "../../../src/kit/lazyScreen";

function NameField({ label }: { label: string }) {
  const [text, setText] = useState("");
  return <input aria-label={label} value={text} onChange={(event) => setText(event.target.value)} />;
}

function Opened({ Screen, label }: { Screen: ComponentType<{ label: string }>; label: string }) {
  return (
    <Suspense fallback={<p>Loading…</p>}>
      <Screen label={label} />
    </Suspense>
  );
}

describe("a lazily loaded dialog", () => {
  it("is drawn with its first field in the same render once its code is in, where React.lazy shows its fallback", async () => {
    const Screen = lazyScreen(() => Promise.resolve(NameField));
    await Screen.preload();
    render(<Opened Screen={Screen} label="Given name" />);
    expect(screen.getByLabelText("Given name")).toBeTruthy();

    const loaded = Promise.resolve({ default: NameField });
    await loaded;
    const Plain = lazy(() => loaded);
    render(<Opened Screen={Plain} label="Surname" />);
    expect(screen.queryByLabelText("Surname")).toBeNull();
    expect(await screen.findByLabelText("Surname")).toBeTruthy();
  });

  it("drawn while its code comes, keeps what was typed when its owner draws it again after the code is in", async () => {
    const code = deferred<typeof NameField>();
    const Screen = lazyScreen(() => code.promise);
    const { rerender } = render(<Opened Screen={Screen} label="Given name" />);
    expect(screen.getByText("Loading…")).toBeTruthy();
    await act(async () => code.resolve(NameField));
    fireEvent.change(screen.getByLabelText("Given name"), { target: { value: "Anna" } });
    rerender(<Opened Screen={Screen} label="Given name" />);
    expect((screen.getByLabelText("Given name") as HTMLInputElement).value).toBe("Anna");
  });
});
