import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend, type FakeBackend } from "../../../src/api/fakeBackend";
import { CriteriaDialog } from "../../../src/filters/CriteriaDialog";


let backend: FakeBackend;
beforeEach(() => {
  backend = installFakeBackend({ evaluate_person_filter: () => ({ ids: [], descriptions: ["Out: Name is blank"] }) });
});
afterEach(() => uninstallFakeBackend());

describe("the criteria dialog", () => {
  it("needs no value for Is Blank, and hands the criterion back only after the back end checked it", async () => {
    const onOk = vi.fn();
    render(<CriteriaDialog include={false} onCancel={() => {}} onOk={onOk} />);
    const ok = screen.getByRole("button", { name: "OK" });
    expect(ok).toHaveProperty("disabled", true);
    fireEvent.change(screen.getByLabelText("Value:"), { target: { value: "Anne" } });
    fireEvent.change(screen.getByLabelText("Conditions:"), { target: { value: "blank" } });
    expect(screen.getByLabelText("Value:")).toHaveProperty("disabled", true);
    expect(ok).toHaveProperty("disabled", false);
    fireEvent.click(ok);
    await waitFor(() => expect(onOk).toHaveBeenCalledTimes(1));
    const sent = { subject: "name", field: null, condition: "blank", value: "", matchAll: true, alternate: false };
    expect(backend.callsOf("evaluate_person_filter")).toEqual([{ conditions: [{ kind: "criteria", include: false, criterion: sent }] }]);
    expect(onOk).toHaveBeenCalledWith(sent);
  });

  it("shows the back end's refusal unchanged and stays open", async () => {
    backend.handle("evaluate_person_filter", () => {
      throw new Error("Unknown filter subject");
    });
    const onOk = vi.fn();
    render(<CriteriaDialog include onCancel={() => {}} onOk={onOk} />);
    fireEvent.change(screen.getByLabelText("Search Where:"), { target: { value: "fact:BIRT" } });
    // The date list has "contains" too, so the condition is kept.
    expect((screen.getByLabelText("Conditions:") as HTMLSelectElement).value).toBe("contains");
    fireEvent.change(screen.getByLabelText("Value:"), { target: { value: "1850" } });
    fireEvent.click(screen.getByRole("button", { name: "OK" }));
    expect(await screen.findByRole("alert")).toHaveProperty("textContent", expect.stringContaining("Unknown filter subject"));
    expect(onOk).not.toHaveBeenCalled();
  });
});
