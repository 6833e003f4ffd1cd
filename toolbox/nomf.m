function y = nomf(x, params)
%NOMF  Membership of an input that a rule does not test: 1 everywhere.
%   Y = NOMF(X, PARAMS) returns an array of ones of the size of X. PARAMS
%   is ignored; subsystem writes it as an empty array.
%
%   subsystem gives every rule its own membership function on every input
%   and writes nomf where the rule does not test the input. A membership of
%   1 leaves the product of the rule's memberships unchanged, so evalfis
%   skips that input just as the library does.
%
%   See also subsystem, bellmf, constmf, sig2mf, trap2mf.
y = ones(size(x));
end
