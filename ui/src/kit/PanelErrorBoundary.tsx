// What a panel shows when it fails to draw: the error text and a way back,
// in place of the panel, so one failing screen never blanks the window.
// "Back" draws the panel anew from its first state (an editor that failed
// opens closed again); a change of `resetKey` (another person, workspace or
// revision) does the same by itself.
import { Component, type ReactNode } from "react";
import { errorReport, reportUiError } from "../errors/errorHook";

export interface PanelErrorBoundaryProps {
  /** Names the panel in the heading: "<label> could not be shown". */
  label: string;
  /** A new key starts the panel over. */
  resetKey?: string | number;
  children: ReactNode;
}

interface BoundaryState {
  error: string | null;
  shownKey: string | number | undefined;
  attempt: number;
}

export class PanelErrorBoundary extends Component<PanelErrorBoundaryProps, BoundaryState> {
  override state: BoundaryState = { error: null, shownKey: undefined, attempt: 0 };

  static getDerivedStateFromError(error: unknown): Partial<BoundaryState> {
    return { error: errorReport(error).message };
  }

  static getDerivedStateFromProps(props: PanelErrorBoundaryProps, state: BoundaryState): Partial<BoundaryState> | null {
    if (state.error !== null && state.shownKey !== props.resetKey) return { error: null, attempt: state.attempt + 1 };
    if (state.error === null && state.shownKey !== props.resetKey) return { shownKey: props.resetKey };
    return null;
  }

  override componentDidCatch(error: unknown): void {
    reportUiError(error);
  }

  private readonly back = () => this.setState((state) => ({ error: null, attempt: state.attempt + 1 }));

  override render(): ReactNode {
    if (this.state.error === null) return <PanelAttempt key={this.state.attempt}>{this.props.children}</PanelAttempt>;
    return (
      <div className="error panel-error" role="alert">
        <strong>{this.props.label} could not be shown</strong>
        <span className="error-text">{this.state.error}</span>
        <button type="button" onClick={this.back}>
          Back
        </button>
      </div>
    );
  }
}

// Keyed by the attempt, so "Back" mounts the panel afresh instead of
// drawing the state that failed again.
function PanelAttempt({ children }: { children: ReactNode }) {
  return <>{children}</>;
}
