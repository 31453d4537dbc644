// The ordered list of the migration's steps: those before the current one
// are marked done.

export interface MigrationStepsProps {
  steps: readonly string[];
  current: number;
  className: string;
  /** Shows each step's number before it. */
  numbered?: boolean;
}

export function MigrationSteps({ steps, current, className, numbered = false }: MigrationStepsProps) {
  return (
    <ol className={className} aria-label="Migration steps">
      {steps.map((step, index) => (
        <li
          key={step}
          className={index < current ? "is-done" : index === current ? "is-current" : undefined}
          aria-current={index === current ? "step" : undefined}
        >
          {numbered && <span className="migrate-step-number">{index + 1}</span>}
          {step}
        </li>
      ))}
    </ol>
  );
}
