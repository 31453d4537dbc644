// The question whether to share anonymous usage statistics and crash
// reports. Settles (so the update question may follow) once answered,
// closed, or when the back end says it is not due.
import { QuestionDialog } from "./QuestionDialog";
import { usePromptQuestion } from "./usePromptQuestion";

export function UsagePrompt({ onSettled }: { onSettled: () => void }) {
  const question = usePromptQuestion("usage_prompt_needed", "answer_usage_prompt", "share", onSettled);
  if (question.phase !== "shown") return null;
  return (
    <QuestionDialog
      title="Help Improve Quorvel"
      hint="You can change this at any time in Tools → Options… → General → Privacy."
      decline="No Thanks"
      accept="Share"
      answering={question.answering}
      onAnswer={question.answer}
      onClose={question.dismiss}
    >
      <p>
        Would you like to send anonymous usage statistics and crash reports? They show which features are used, how
        large imported trees are, and what went wrong when something fails, which helps decide what to fix and build
        next.
      </p>
      <p>
        <strong>Nothing from your trees is ever sent</strong>: no names, dates, places, notes or file names.
      </p>
    </QuestionDialog>
  );
}
