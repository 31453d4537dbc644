// The "Names and privacy" card: what one save sends, when it may be
// pressed, and the preferred name passed on when it is removed.
import { afterEach, describe, expect, it } from "vitest";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { IdentityCard } from "../../../src/editors/names/IdentityCard";
import type { EditedPerson } from "../../../src/editors/person/editedPerson";

afterEach(() => uninstallFakeBackend());

const person: EditedPerson = {
  id: 5,
  sex: "Female",
  private: false,
  names: [
    { id: 1, kind: "primary", given: "Anna", surname: "Berg", prefix: null, suffix: null, nickname: null, preferred: false },
    { id: 2, kind: "alternate", given: "Annie", surname: "Lund", prefix: null, suffix: null, nickname: "Nan", preferred: true },
  ],
  facts: [],
  parents: [],
  spouses: [],
  children: [],
};

describe("the identity card", () => {
  it("saves names, sex and privacy in one save_person, an emptied part stored as null", async () => {
    const backend = installFakeBackend({ save_person: () => 5 });
    render(<IdentityCard person={person} onChanged={() => {}} />);
    const save = screen.getByRole("button", { name: "Save identity" }) as HTMLButtonElement;
    expect(save.disabled).toBe(true);
    fireEvent.change(screen.getByLabelText("Alternate name 1 nickname"), { target: { value: "" } });
    fireEvent.change(screen.getByLabelText("Primary name prefix"), { target: { value: "Dr" } });
    fireEvent.click(screen.getByLabelText("Private person"));
    expect(screen.getByRole("status").textContent).toBe("Unsaved changes");
    fireEvent.click(save);
    await waitFor(() => expect(backend.callsOf("save_person")).toHaveLength(1));
    expect(backend.callsOf("save_person")[0]).toEqual({
      id: 5,
      input: {
        sex: "Female",
        private: true,
        names: [
          { ...person.names[0], prefix: "Dr" },
          { ...person.names[1], nickname: null },
        ],
      },
    });
  });

  it("makes the first remaining name preferred when the preferred alternate is removed, and needs a name that says something", () => {
    installFakeBackend({});
    render(<IdentityCard person={person} onChanged={() => {}} />);
    fireEvent.click(screen.getByRole("button", { name: "Remove alternate" }));
    expect((screen.getByRole("radio") as HTMLInputElement).checked).toBe(true);
    fireEvent.change(screen.getByLabelText("Primary name given"), { target: { value: " " } });
    fireEvent.change(screen.getByLabelText("Primary name surname"), { target: { value: "" } });
    expect((screen.getByRole("button", { name: "Save identity" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Discard changes" }));
    expect(screen.getAllByRole("radio")).toHaveLength(2);
    expect(screen.queryByRole("status")).toBeNull();
  });
});
