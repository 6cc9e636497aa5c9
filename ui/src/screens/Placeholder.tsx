// Stand-in for a screen that is not part of this build yet.
export function Placeholder({ title }: { title: string }) {
  return (
    <div className="tovrin-page">
      <h2 className="tovrin-page__title">{title}</h2>
      <p className="tovrin-empty">This screen is not available in this build yet.</p>
    </div>
  );
}
