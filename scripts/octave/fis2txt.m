function fis2txt(fis, path)
%FIS2TXT  Write a sugeno FIS structure as a TXT model file.
%   FIS2TXT(FIS, PATH) writes FIS in the library's plain-text model format:
%   the counts, then for each output its rules (each rule's antecedent
%   membership functions and its consequent coefficients, constant term
%   first), then the input and output ranges. Every real is written with
%   %.10g. A rule belongs to the output that its consequent names; an
%   antecedent of 0 is written as NOMF. Gaussian widths are converted from
%   the toolkit's [sigma c] to the library's [c sigma*sqrt(2)].
%
%   Used to make the example and benchmark TXT files from FIS models.
names = {'NOMF', 'BELLMF', 'CONSTMF', 'GAUSSMF', 'GAUSS2MF', 'PIMF', 'PSIGMF', ...
         'SMF', 'SIGMF', 'SIG2MF', 'TRAPMF', 'TRAP2MF', 'TRIMF', 'ZMF'};
root2 = 1.4142135623730951;
n_in = numel(fis.input);
n_out = numel(fis.output);
owner = zeros(1, numel(fis.rule));  % the output each rule belongs to
for j = 1:numel(fis.rule)
  named = find(fix(fis.rule(j).consequent) >= 1);
  if numel(named) ~= 1
    error('fis2txt: rule %d must name exactly one output', j);
  end
  owner(j) = named;
end

fid = fopen(path, 'wt');
if fid < 0
  error('fis2txt: cannot open %s', path);
end
closer = onCleanup(@() fclose(fid));
fprintf(fid, '%d\t%d\n', n_in, n_out);
fprintf(fid, '%d\t', arrayfun(@(o) sum(owner == o), 1:n_out));
fprintf(fid, '\n\n');
for o = 1:n_out
  for j = find(owner == o)
    rule = fis.rule(j);
    for i = 1:n_in
      a = fix(rule.antecedent(i));
      if a == 0
        fprintf(fid, 'NOMF\t');
        continue;
      end
      mf = fis.input(i).mf(a);
      type = upper(mf.type);
      if ~any(strcmp(type, names))
        error('fis2txt: rule %d, input %d: type %s has no TXT name', j, i, mf.type);
      end
      p = mf.params;
      switch type
        case 'GAUSSMF'
          p = [p(2), p(1) * root2];
        case 'GAUSS2MF'
          p = [p(2), p(1) * root2, p(4), p(3) * root2];
      end
      fprintf(fid, '%s\t', type);
      fprintf(fid, '%.10g\t', p);
    end
    fprintf(fid, '\n');
    mf = fis.output(o).mf(fix(rule.consequent(o)));
    if strcmpi(mf.type, 'linear')
      tsk = [mf.params(end), mf.params(1:n_in)];
    else
      tsk = [mf.params(1), zeros(1, n_in)];
    end
    fprintf(fid, '%.10g\t', tsk);
    fprintf(fid, '\n\n');
  end
end
for i = 1:n_in
  fprintf(fid, '%.10g\t%.10g\n', fis.input(i).range(1), fis.input(i).range(2));
end
fprintf(fid, '\n');
for o = 1:n_out
  fprintf(fid, '%.10g\t%.10g\n', fis.output(o).range(1), fis.output(o).range(2));
end
fprintf(fid, '\n');
end
