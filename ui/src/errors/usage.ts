// Usage events of the front end, passed to the back end, which forwards
// only the events it knows and only while the user agrees. Sent only after
// a file was written; nothing is shown, and a failure is dropped.
import { backendAvailable, invoke } from "../api/bridge";

export type UiEvent =
  | { name: "report_exported"; props: { report: string; format: "pdf" | "csv" } }
  | { name: "book_exported"; props?: Record<string, never> }
  | { name: "chart_exported"; props: { chart: string; format: "pdf" | "png" | "svg" } };

export function trackUiEvent(event: UiEvent): void {
  if (!backendAvailable) return;
  void invoke("track_ui_event", { name: event.name, props: event.props ?? {} }).catch(() => {});
}
