% The greenhouse model reduced with subsystem: only the rules for a mild or
% warm inside temperature are kept, of both outputs. Run by scripts/demo, or
% from any folder with the MEX files on the path: it reads the models beside
% it, from its own folder, and then goes back to the folder it was run from.
pkg load fuzzy-logic-toolkit

previous = cd(fileparts(mfilename('fullpath')));
unwind_protect
  full = readfis('greenhouse.fis');
  printf('greenhouse.fis: %d inputs, %d outputs, %d rules (12 for each output)\n\n', ...
         numel(full.input), numel(full.output), numel(full.rule));

  % Rules 5 to 12 of each output are those of a mild or warm inside temperature.
  outputs = [ones(1, 8), 2 * ones(1, 8)];
  rules = [5:12, 5:12];
  fis = subsystem('greenhouse.fis', outputs, rules);
  printf('fis = subsystem(''greenhouse.fis'', [ones(1, 8), 2 * ones(1, 8)], [5:12, 5:12]) keeps %d rules:\n', ...
         numel(fis.rule));
  showrule(fis);

  printf('\nThe membership functions and consequents of the first rule of each output:\n');
  for t = [1 9]
    o = find(fis.rule(t).consequent);
    r = fis.rule(t).consequent(o);
    printf('  R%d-Out%d:', r, o);
    for i = 1:numel(fis.input)
      mf = fis.input(i).mf(fis.rule(t).antecedent(i));
      printf(' %s %s', mf.type, mat2str(mf.params, 4));
    end
    printf('  ->  Output%d = %s * [x1 x2 x3 1]''\n', o, mat2str(fis.output(o).mf(r).params, 4));
  end

  % evalfis with aggMethod 'sum' gives the weighted average of all rules (see
  % help subsystem); the reduced model's inputs range over [-100 100].
  fis.aggMethod = 'sum';
  x = [24 65 18];
  printf('\nInside 24 C, humidity 65 %%, outside 18 C:\n');
  printf('  reduced model: heating %7.4f kW, vent %7.4f %%\n', evalfis(x, fis));
  printf('  full model:    heating %7.4f kW, vent %7.4f %%\n', evalfis(x, full));
  printf('  (the same: at 24 C no rule of a cold inside temperature fires)\n');

  from_txt = subsystem('greenhouse.txt', outputs, rules);
  from_txt.aggMethod = 'sum';
  printf('  from greenhouse.txt, the same model as text: heating %7.4f kW, vent %7.4f %%\n', ...
         evalfis(x, from_txt));

  printf('\nAn output left without rules is reported, and no result is returned:\n');
  subsystem('greenhouse.fis', [1 1], [5 6]);
unwind_protect_cleanup
  cd(previous);
end_unwind_protect
