function fis = random_fis(n_in, n_out, n_rules, seed)
%RANDOM_FIS  A random sugeno FIS structure for comparisons, inputs on [-1 1].
%   FIS = RANDOM_FIS(N_IN, N_OUT, N_RULES, SEED) has N_RULES rules for each
%   output. Each rule has a membership function of its own on every input,
%   of a random type among the thirteen shapes, or nomf (input not tested).
%   The first rule of each output is wide Gaussians on every input, so that
%   the rules' weights never all vanish; consequents are linear with a
%   constant term in [2 4] and slopes in [-0.3 0.3], so that outputs stay
%   away from 0.
rand('state', seed);
types = {'gaussmf', 'gauss2mf', 'trimf', 'trapmf', 'smf', 'zmf', 'pimf', 'sigmf', ...
         'psigmf', 'bellmf', 'constmf', 'sig2mf', 'trap2mf', 'nomf'};
span = @(lo, hi) lo + (hi - lo) * rand();
sorted = @(n) sort(-1.2 + 2.4 * rand(1, n));
mf = @(type, params) struct('name', type, 'type', type, 'params', params);
no_mf = struct('name', {}, 'type', {}, 'params', {});
in_mf = repmat({no_mf}, 1, n_in);
out_mf = repmat({no_mf}, 1, n_out);
rules = struct('antecedent', {}, 'consequent', {}, 'weight', {}, 'connection', {});
for o = 1:n_out
  for r = 1:n_rules
    antecedent = zeros(1, n_in);
    for i = 1:n_in
      type = types{randi(numel(types))};
      switch type
        case 'gaussmf', params = [span(0.3, 1.5), span(-1, 1)];
        case 'gauss2mf', c = sorted(2); params = [span(0.2, 1), c(1), span(0.2, 1), c(2)];
        case 'trimf', params = sorted(3);
        case {'smf', 'zmf'}, params = sorted(2);
        case {'trapmf', 'pimf'}, params = sorted(4);
        case 'sigmf', params = [span(2, 8) * sign(rand() - 0.5), span(-1, 1)];
        case 'psigmf', c = sorted(2); params = [span(2, 8), c(1), -span(2, 8), c(2)];
        case 'bellmf', params = [span(0.3, 1), span(1, 3), span(-1, 1)];
        case 'constmf', params = span(0.2, 1);
        case 'sig2mf', c = sorted(2); params = [span(3, 8), c(1), span(3, 8), c(2)];
        case 'trap2mf', params = sorted(8);
        case 'nomf', params = zeros(1, 0);
      end
      if r == 1
        type = 'gaussmf';
        params = [1.5, span(-0.5, 0.5)];
      end
      in_mf{i}(end + 1) = mf(type, params);
      antecedent(i) = numel(in_mf{i});
    end
    out_mf{o}(end + 1) = mf('linear', [0.6 * rand(1, n_in) - 0.3, span(2, 4)]);
    consequent = zeros(1, n_out);
    consequent(o) = numel(out_mf{o});
    rules(end + 1) = struct('antecedent', antecedent, 'consequent', consequent, ...
                            'weight', 1, 'connection', 1);
  end
end
fis = struct('name', 'random', 'type', 'sugeno', 'andMethod', 'prod', 'orMethod', 'probor', ...
             'defuzzMethod', 'wtaver', 'impMethod', 'prod', 'aggMethod', 'sum', ...
             'input', struct('name', arrayfun(@(i) sprintf('x%d', i), 1:n_in, 'UniformOutput', false), ...
                             'range', {[-1 1]}, 'mf', in_mf), ...
             'output', struct('name', arrayfun(@(o) sprintf('y%d', o), 1:n_out, 'UniformOutput', false), ...
                              'range', {[0 10]}, 'mf', out_mf), ...
             'rule', rules);
end
